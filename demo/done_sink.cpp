#include "demo/done_sink.h"

#include "demo/errors.h"

namespace tav::demo {

HRESULT event_connection::connect(IUnknown* control, REFIID events, IUnknown* sink) noexcept {
    disconnect();
    if (!control) return raise(E_POINTER, L"There is no control to connect to");
    com_ptr<IConnectionPointContainer> container;
    TAV_DEMO_RETURN_IF_FAILED(
        propagate([&] { return control->QueryInterface(IID_IConnectionPointContainer, container.put_void()); }));
    com_ptr<IConnectionPoint> point;
    TAV_DEMO_RETURN_IF_FAILED(propagate([&] { return container->FindConnectionPoint(events, point.put()); }));
    TAV_DEMO_RETURN_IF_FAILED(propagate([&] { return point->Advise(sink, &cookie_); }));
    point_ = std::move(point);
    return S_OK;
}

void event_connection::disconnect() noexcept {
    if (point_) point_->Unadvise(cookie_);
    point_.reset();
    cookie_ = 0;
}

}  // namespace tav::demo
