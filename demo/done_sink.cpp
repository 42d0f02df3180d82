#include "demo/done_sink.h"

#include "framework/error.h"

namespace tav::demo {

STDMETHODIMP done_sink::QueryInterface(REFIID riid, void** out) noexcept {
    // The connection point asks for its event interface by its own IID.
    if (out && riid == events_) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return untyped_dispatch::QueryInterface(riid, out);
}

STDMETHODIMP done_sink::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept {
    if (member == 1) ++count_;
    return S_OK;
}

HRESULT event_connection::connect(IUnknown* control, REFIID events, IUnknown* sink) noexcept {
    disconnect();
    if (!control) return raise(E_POINTER, L"There is no control to connect to");
    com_ptr<IConnectionPointContainer> container;
    TAV_RETURN_IF_FAILED(
        propagate([&] { return control->QueryInterface(IID_IConnectionPointContainer, container.put_void()); }));
    com_ptr<IConnectionPoint> point;
    TAV_RETURN_IF_FAILED(propagate([&] { return container->FindConnectionPoint(events, point.put()); }));
    TAV_RETURN_IF_FAILED(propagate([&] { return point->Advise(sink, &cookie_); }));
    point_ = std::move(point);
    return S_OK;
}

void event_connection::disconnect() noexcept {
    if (point_) point_->Unadvise(cookie_);
    point_.reset();
    cookie_ = 0;
}

}  // namespace tav::demo
