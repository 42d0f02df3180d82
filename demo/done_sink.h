#pragma once
// The host's sink for a control's event interface: counts the Done events
// (dispatch identifier 1) and ignores anything else.
#include <windows.h>

#include <ocidl.h>

#include "framework/com_ptr.h"
#include "tests/support/untyped_dispatch.h"

namespace tav::demo {

class done_sink final : public support::untyped_dispatch<done_sink> {
public:
    explicit done_sink(REFIID events) noexcept : events_(events) {}

    int count() const noexcept { return count_; }

    STDMETHODIMP QueryInterface(REFIID riid, void** out) noexcept override;
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override;

private:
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
