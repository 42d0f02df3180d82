#include "demo/done_sink.h"

#include "demo/errors.h"

namespace tav::demo {

STDMETHODIMP done_sink::QueryInterface(REFIID riid, void** out) noexcept {
    if (!out) return E_POINTER;
    // The connection point asks for its event interface by its own IID.
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != events_) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) done_sink::Release() noexcept {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP done_sink::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP done_sink::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;  // there are none to index
}

STDMETHODIMP done_sink::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept {
    if (count && (!names || !ids)) return E_POINTER;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP done_sink::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept {
    if (member == 1) ++count_;
    return S_OK;
}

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
