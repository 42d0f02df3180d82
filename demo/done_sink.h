#pragma once
// The host's sink for a control's event interface: counts the Done events
// (dispatch identifier 1) and ignores anything else. Its IDispatch has no
// type information and knows no names: the control calls it by identifier.
#include <windows.h>

#include <ocidl.h>

#include "demo/com.h"
#include "host_support/untyped_dispatch.h"

namespace tav::demo {

class done_sink final : public host::untyped_dispatch<done_sink> {
public:
    explicit done_sink(REFIID events) noexcept : events_(events) {}

    int count() const noexcept { return count_; }

    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        if (member == 1) ++count_;
        return S_OK;
    }

private:
    ~done_sink() override = default;

    // The connection point asks for its event interface by its own IID.
    void* query_more(REFIID riid) noexcept override {
        return riid == events_ ? static_cast<IDispatch*>(this) : nullptr;
    }

    IID events_;
    int count_ = 0;
};

// One advise on a control's connection point, undone when it goes.
class event_connection {
public:
    event_connection() noexcept = default;
    event_connection(const event_connection&) = delete;
    event_connection& operator=(const event_connection&) = delete;
    ~event_connection() { disconnect(); }

    HRESULT connect(IUnknown* control, REFIID events, IUnknown* sink) noexcept;
    void disconnect() noexcept;

private:
    com_ptr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace tav::demo
