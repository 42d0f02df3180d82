#pragma once
// A host's event sink for a control's dispinterface: counts what arrives and
// can run host code from inside the event (unadvise, release the control).
#include "framework/error.h"
#include "framework/implements.h"  // make
#include "host_support/untyped_dispatch.h"

#include <functional>

namespace tav::testing {

class event_sink final : public host::untyped_dispatch<event_sink> {
public:
    explicit event_sink(REFIID events) noexcept : events_(events) {}

    int received = 0;
    DISPID last_member = DISPID_UNKNOWN;
    UINT last_argument_count = 99;
    std::function<void()> on_event;

    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) noexcept override {
        ++received;
        last_member = member;
        last_argument_count = params ? params->cArgs : 0;
        if (on_event) on_event();
        return S_OK;
    }

protected:
    void* query_more(REFIID riid) noexcept override {
        return riid == events_ ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    IID events_;
};

// Advises sink on the control's connection point for events; returns the cookie.
inline DWORD advise(IUnknown* control, REFIID events, IUnknown* sink) {
    com_ptr<IConnectionPointContainer> container;
    if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, container.put_void()))) return 0;
    com_ptr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(events, point.put()))) return 0;
    DWORD cookie = 0;
    point->Advise(sink, &cookie);
    return cookie;
}

inline HRESULT unadvise(IUnknown* control, REFIID events, DWORD cookie) {
    com_ptr<IConnectionPointContainer> container;
    TAV_RETURN_IF_FAILED(control->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
    com_ptr<IConnectionPoint> point;
    TAV_RETURN_IF_FAILED(container->FindConnectionPoint(events, point.put()));
    return point->Unadvise(cookie);
}

}  // namespace tav::testing
