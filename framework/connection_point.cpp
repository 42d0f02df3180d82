#include "framework/connection_point.h"

#include "framework/enumerator.h"
#include "framework/keep_alive.h"

#include <memory>

namespace tav {
namespace {

struct connection {
    DWORD cookie;
    com_ptr<IUnknown> sink;
};

CONNECTDATA hand_out_connection(const connection& c) noexcept { return {c.sink.copy().detach(), c.cookie}; }

using connections_enumerator = snapshot_enumerator<IEnumConnections, CONNECTDATA, connection, &hand_out_connection>;

}  // namespace

STDMETHODIMP connection_point::QueryInterface(REFIID riid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT connection_point::GetConnectionInterface(inside, IID* iid) {
    if (!iid) return E_POINTER;
    *iid = events_;
    return S_OK;
}

HRESULT connection_point::GetConnectionPointContainer(inside, IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    container_.AddRef();
    *out = &container_;
    return S_OK;
}

HRESULT connection_point::Advise(inside, IUnknown* sink_object, DWORD* cookie) {
    if (cookie) *cookie = 0;
    if (!sink_object || !cookie) return E_POINTER;
    // The event interface is dispatch-only; a sink that answers IDispatch alone is taken too.
    com_ptr<IDispatch> dispatch;
    if (FAILED(sink_object->QueryInterface(events_, dispatch.put_void())) &&
        FAILED(sink_object->QueryInterface(IID_IDispatch, dispatch.put_void())))
        return CONNECT_E_CANNOTCONNECT;
    try {
        sinks_.push_back({next_cookie_, com_ptr<IUnknown>::from(sink_object), std::move(dispatch)});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    *cookie = next_cookie_++;
    return S_OK;
}

HRESULT connection_point::Unadvise(inside, DWORD cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->cookie != cookie) continue;
        sink gone = std::move(*it);  // released after the list is consistent again
        sinks_.erase(it);
        return S_OK;
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT connection_point::EnumConnections(inside, IEnumConnections** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        auto snapshot = std::make_shared<std::vector<connection>>();
        for (const sink& s : sinks_) snapshot->push_back({s.cookie, s.advised.copy()});
        *out = make<connections_enumerator>(std::move(snapshot)).detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

bool connection_point::advised(DWORD cookie) const noexcept {
    for (const sink& s : sinks_)
        if (s.cookie == cookie) return true;
    return false;
}

void connection_point::fire(DISPID member) noexcept {
    const keep_alive hold(&container_);
    struct target {
        DWORD cookie;
        com_ptr<IDispatch> dispatch;
    };
    std::vector<target> targets;
    try {
        targets.reserve(sinks_.size());
        for (const sink& s : sinks_) targets.push_back({s.cookie, s.dispatch.copy()});
    } catch (...) {
        return;
    }
    for (const target& t : targets) {
        if (!advised(t.cookie)) continue;
        DISPPARAMS none{};
        t.dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }
}

void connection_point::disconnect_all() noexcept {
    std::vector<sink> gone;
    gone.swap(sinks_);
}

}  // namespace tav
