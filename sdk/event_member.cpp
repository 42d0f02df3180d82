#include "sdk/event_member.h"

#include "framework/error.h"
#include "framework/implements.h"
#include "framework/srw_lock.h"
#include "framework/variant.h"

#include <olectl.h>

#include <utility>

namespace tav::sdk {
namespace {

// The first argument: DISPPARAMS holds them last to first.
const VARIANT* first_argument(const DISPPARAMS& params) noexcept {
    if (params.cArgs < 1 || !params.rgvarg) return nullptr;
    return &params.rgvarg[params.cArgs - 1];
}

// Coerces a copy of the argument (by-reference values are followed).
HRESULT coerced(const VARIANT& argument, VARTYPE type, unique_variant& out) noexcept {
    return VariantChangeType(out.put(), const_cast<VARIANT*>(&argument), 0, type);
}

bool is_empty_reference(const VARIANT& argument) noexcept {
    const VARIANT* value = &argument;
    if (V_VT(value) == (VT_BYREF | VT_VARIANT)) value = V_VARIANTREF(value);
    if (!value) return true;
    switch (V_VT(value)) {
        case VT_EMPTY:
        case VT_NULL:
            return true;
        case VT_DISPATCH:
            return !V_DISPATCH(value);
        case VT_UNKNOWN:
            return !V_UNKNOWN(value);
        case VT_BYREF | VT_DISPATCH:
            return !V_DISPATCHREF(value) || !*V_DISPATCHREF(value);
        case VT_BYREF | VT_UNKNOWN:
            return !V_UNKNOWNREF(value) || !*V_UNKNOWNREF(value);
        default:
            return false;
    }
}

constinit srw_lock connections_lock;
constinit event_connection* connections = nullptr;  // guarded by connections_lock

}  // namespace

HRESULT event_handler::deliver(const DISPPARAMS& params) const noexcept {
    const VARIANT* argument = first_argument(params);
    if (!argument) return DISP_E_BADPARAMCOUNT;
    return guarded([&]() -> HRESULT {
        if (on_object_) {
            if (is_empty_reference(*argument)) return on_object_(nullptr);
            unique_variant object;
            if (FAILED(coerced(*argument, VT_DISPATCH, object))) return raise(error_kind::type_mismatch);
            return on_object_(V_DISPATCH(&object.get()));  // `object` holds a reference meanwhile
        }
        unique_variant code;
        if (FAILED(coerced(*argument, VT_I4, code))) return raise(error_kind::type_mismatch);
        return on_code_(V_I4(&code.get()));
    });
}

// What the SDK object calls: answers the source interface and IDispatch and
// passes each event to the handler for its dispatch identifier. It never hands
// a failure back to the SDK. It may outlive its connection (the SDK may keep
// it); once severed it only answers.
class event_connection::sink final : public implements<sink, IDispatch> {
public:
    sink(const IID& source, IUnknown* owner, const std::vector<event_handler>* handlers) noexcept
        : source_(source), owner_(owner), handlers_(handlers) {}

    void sever() noexcept {
        owner_ = nullptr;
        handlers_ = nullptr;
    }

    HRESULT GetTypeInfoCount(inside, UINT* count) {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(inside, UINT, LCID, ITypeInfo** info) {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(inside, REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
    HRESULT Invoke(inside, DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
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
        com_ptr<sink> self = com_ptr<sink>::from(this);
        com_ptr<IUnknown> owner = com_ptr<IUnknown>::from(owner_);
        if (FAILED(handler->deliver(*params))) clear_error_info();  // stops the handler, goes no further
        return S_OK;
    }

protected:
    void* query_more(REFIID riid) noexcept override {
        return riid == source_ ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    IID source_;
    IUnknown* owner_;                             // not owned: the owner holds us (through the SDK object)
    const std::vector<event_handler>* handlers_;  // the connection's, null once severed
};

event_connection::event_connection(const IID& source, IUnknown* owner,
                                   std::initializer_list<event_handler> handlers)
    : source_(source), owner_(owner), handlers_(handlers) {
    enlist();
}

event_connection::~event_connection() {
    unlist();
    disconnect();
}

void event_connection::enlist() noexcept {
    if (!owner_) return;
    const srw_lock::hold held(connections_lock);
    next_ = std::exchange(connections, this);
}

void event_connection::unlist() noexcept {
    if (!owner_) return;
    const srw_lock::hold held(connections_lock);
    for (event_connection** link = &connections; *link; link = &(*link)->next_) {
        if (*link != this) continue;
        *link = next_;
        break;
    }
}

void event_connection::owner_going() noexcept {
    if (!owner_) return;  // a member on its own: disconnect() severs its sink first anyway
    const srw_lock::hold held(connections_lock);
    for (event_connection* each = connections; each; each = each->next_) {
        if (each->owner_ == owner_ && each->sink_) each->sink_->sever();
    }
}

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
        auto fresh = make<sink>(source_, owner_, &handlers_);
        DWORD cookie = 0;
        const HRESULT hr = propagate([&] { return point->Advise(fresh->identity(), &cookie); });
        if (FAILED(hr)) {
            fresh->sever();  // the SDK may have kept it all the same
            return hr;
        }
        point_ = std::move(point);
        sink_ = std::move(fresh);
        cookie_ = cookie;
        return S_OK;
    });
}

void event_connection::disconnect() noexcept {
    com_ptr<sink> old = std::move(sink_);
    com_ptr<IConnectionPoint> point = std::move(point_);
    if (!old) return;
    old->sever();  // before Unadvise: an event it delivers meanwhile is dropped
    point->Unadvise(std::exchange(cookie_, 0));
}

}  // namespace tav::sdk
