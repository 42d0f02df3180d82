#include "sdk/event_sink.h"

#include "framework/com_ptr.h"
#include "framework/error.h"

namespace tav::sdk {

STDMETHODIMP event_sink::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP event_sink::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP event_sink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept { return E_NOTIMPL; }

STDMETHODIMP event_sink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                UINT*) noexcept {
    if (result) VariantInit(result);
    if (!handlers_ || !params) return S_OK;
    const event_handler* handler = nullptr;
    for (const event_handler& candidate : *handlers_) {
        if (candidate.id() != id) continue;
        handler = &candidate;
        break;
    }
    if (!handler) return S_OK;  // an event the owner does not handle

    // A handler may release the owner's last outside reference, or disconnect
    // this very sink (by storing another object): both stay alive until it returns.
    com_ptr<event_sink> self = com_ptr<event_sink>::from(this);
    com_ptr<IUnknown> owner = com_ptr<IUnknown>::from(owner_);
    if (FAILED(handler->deliver(*params))) clear_error_info();  // stops the handler, goes no further
    return S_OK;
}

}  // namespace tav::sdk
