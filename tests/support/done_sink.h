#pragma once
// A host's sink for a control's event interface. It counts the events and can run host code from inside one (call the control
// again, let go of it):
//
//   auto done = advise_done(control.get(), DIID___RegTav);
//   done->on_done = [&] { text = template_of(control.get()); control.reset(); };
//
// Capture the test's own pointers by reference: a copy of the control held by
// on_done would be a cycle (control -> sink -> control).
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include "framework/com_ptr.h"
#include "framework/implements.h"  // make
#include "host_support/untyped_dispatch.h"

#include <functional>

namespace tav::support {

class done_sink final : public host::untyped_dispatch<done_sink> {
public:
    explicit done_sink(REFIID events) noexcept : events_(events) {}

    DWORD cookie = 0;               // while advised
    int received = 0;               // every event, whatever its member
    DISPID last_member = DISPID_UNKNOWN;
    UINT last_argument_count = 0;
    std::function<void()> on_done;  // runs inside each event

    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) noexcept override {
        if (result) VariantInit(result);
        const auto self = com_ptr<IUnknown>::from(identity());  // on_done may let go of the last other reference
        ++received;
        last_member = member;
        last_argument_count = params ? params->cArgs : 0;
        if (on_done) on_done();
        return S_OK;
    }

    const IID& events() const noexcept { return events_; }

protected:
    void* query_more(REFIID riid) noexcept override {
        return riid == events_ ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    IID events_;
};

// Advises a new sink on the control's connection point for `events`, as a
// host does: the point is let go at once (holding it would hold the control).
// The sink's cookie stays 0 when advising failed. The control drops its sinks
// when it goes, so a sink needs no unadvising at the end of a test.
inline com_ptr<done_sink> advise_done(IUnknown* control, REFIID events) {
    auto sink = make<done_sink>(events);
    com_ptr<IConnectionPointContainer> container;
    if (!control || FAILED(control->QueryInterface(IID_IConnectionPointContainer, container.put_void()))) return sink;
    com_ptr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(events, point.put()))) return sink;
    if (FAILED(point->Advise(sink->identity(), &sink->cookie))) sink->cookie = 0;
    return sink;
}

inline HRESULT unadvise_done(IUnknown* control, done_sink& sink) {
    com_ptr<IConnectionPointContainer> container;
    if (!control || FAILED(control->QueryInterface(IID_IConnectionPointContainer, container.put_void())))
        return E_NOINTERFACE;
    com_ptr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(sink.events(), point.put()))) return CONNECT_E_NOCONNECTION;
    const HRESULT hr = point->Unadvise(sink.cookie);
    if (SUCCEEDED(hr)) sink.cookie = 0;
    return hr;
}

}  // namespace tav::support
