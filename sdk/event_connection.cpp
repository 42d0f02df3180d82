#include "sdk/event_connection.h"

#include "framework/error.h"

#include <olectl.h>

#include <utility>

namespace tav::sdk {

HRESULT event_connection::connect(IUnknown* object) noexcept {
    disconnect();
    if (!object) return S_OK;
    return guarded([&]() -> HRESULT {
        com_ptr<IConnectionPointContainer> container;
        clear_error_info();
        if (FAILED(object->QueryInterface(IID_IConnectionPointContainer, container.put_void())))
            return raise(CONNECT_E_NOCONNECTION, L"The object sends no events");
        com_ptr<IConnectionPoint> point;
        TAV_RETURN_IF_FAILED(propagate([&] { return container->FindConnectionPoint(source_, point.put()); }));
        auto sink = make<event_sink>(source_, owner_, &handlers_);
        DWORD cookie = 0;
        const HRESULT hr = propagate([&] { return point->Advise(sink->identity(), &cookie); });
        if (FAILED(hr)) {
            sink->disown();
            return hr;
        }
        point_ = std::move(point);
        sink_ = std::move(sink);
        cookie_ = cookie;
        return S_OK;
    });
}

void event_connection::disconnect() noexcept {
    com_ptr<event_sink> sink = std::move(sink_);
    com_ptr<IConnectionPoint> point = std::move(point_);
    if (!sink) return;
    sink->disown();
    point->Unadvise(std::exchange(cookie_, 0));
}

}  // namespace tav::sdk
