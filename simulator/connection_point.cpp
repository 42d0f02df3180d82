#include "simulator/connection_point.h"

#include "simulator/failure.h"
#include "simulator/log_text.h"
#include "simulator/state.h"

#include <olectl.h>

namespace tav::sim {

STDMETHODIMP connection_point::QueryInterface(REFIID riid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP connection_point::GetConnectionInterface(IID* id) noexcept {
    if (!id) return E_POINTER;
    *id = source_;
    return S_OK;
}

STDMETHODIMP connection_point::GetConnectionPointContainer(IConnectionPointContainer** out) noexcept {
    if (!out) return E_POINTER;
    container_.AddRef();
    *out = &container_;
    return S_OK;
}

STDMETHODIMP connection_point::Advise(IUnknown* sink, DWORD* cookie) noexcept {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    try {
        the_state().record(L"Advise " + describe(source_));
        TAV_SIM_RETURN_IF_FAILED(prepared_failure(L"Advise"));
        if (!sink) return E_POINTER;
        com_ptr<IDispatch> events;
        if (FAILED(sink->QueryInterface(source_, events.put_void())) || !events)
            return fail(CONNECT_E_CANNOTCONNECT, L"The sink does not implement the source interface");
        sinks_.emplace_back(next_cookie_, std::move(events));
        *cookie = next_cookie_++;
        return S_OK;
    } catch (...) {
        return fail(E_OUTOFMEMORY, L"Out of memory");
    }
}

STDMETHODIMP connection_point::Unadvise(DWORD cookie) noexcept {
    try {
        the_state().record(L"Unadvise " + describe(source_));
    } catch (...) {
    }
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->first != cookie) continue;
        com_ptr<IDispatch> gone = std::move(it->second);  // released after the list no longer holds it
        sinks_.erase(it);
        return S_OK;
    }
    return fail(CONNECT_E_NOCONNECTION, L"No connection with this cookie");
}

STDMETHODIMP connection_point::EnumConnections(IEnumConnections** out) noexcept {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT connection_point::find(REFIID riid, IConnectionPoint** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != source_) return CONNECT_E_NOCONNECTION;
    AddRef();
    *out = this;
    return S_OK;
}

bool connection_point::connected(DWORD cookie) const noexcept {
    for (const auto& [connected_cookie, sink] : sinks_) {
        if (connected_cookie == cookie) return true;
    }
    return false;
}

long connection_point::fire(DISPID id, const VARIANT& argument) noexcept {
    com_ptr<IUnknown> keep = com_ptr<IUnknown>::from(&owner_);
    std::vector<std::pair<DWORD, com_ptr<IDispatch>>> snapshot;
    try {
        for (const auto& [cookie, sink] : sinks_) snapshot.emplace_back(cookie, sink.copy());
    } catch (...) {
        return 0;
    }
    long reached = 0;
    for (const auto& [cookie, sink] : snapshot) {
        if (!connected(cookie)) continue;
        VARIANT args[] = {argument};
        DISPPARAMS params{args, nullptr, 1, 0};
        EXCEPINFO info{};
        UINT bad_argument = 0;
        const HRESULT hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, &info,
                                        &bad_argument);
        if (hr == DISP_E_EXCEPTION) {
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrHelpFile);
        }
        ++reached;
    }
    return reached;
}

}  // namespace tav::sim
