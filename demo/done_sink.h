#pragma once
// The host's sink for a control's event interface: counts the Done events
// (dispatch identifier 1) and ignores anything else. Its IDispatch has no
// type information and knows no names: the control calls it by identifier.
#include <windows.h>

#include <ocidl.h>

#include "demo/com.h"

namespace tav::demo {

class done_sink final : public IDispatch {
public:
    explicit done_sink(REFIID events) noexcept : events_(events) {}
    done_sink(const done_sink&) = delete;
    done_sink& operator=(const done_sink&) = delete;

    int count() const noexcept { return count_; }

    STDMETHODIMP QueryInterface(REFIID riid, void** out) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() noexcept override;

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override;
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override;

private:
    ~done_sink() = default;

    IID events_;
    ULONG refs_ = 1;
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
