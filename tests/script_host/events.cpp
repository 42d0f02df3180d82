#include "tests/script_host/events.h"

#include "host_support/untyped_dispatch.h"
#include "tests/script_host/com_values.h"

namespace tav::script {
namespace {

using Microsoft::WRL::ComPtr;

// The default source interface of the object's class, as its class information says.
HRESULT default_events(IUnknown* object, ComPtr<ITypeInfo>& events, IID& iid) noexcept {
    ComPtr<IProvideClassInfo> provider;
    ComPtr<ITypeInfo> coclass;
    HRESULT hr = object->QueryInterface(IID_PPV_ARGS(&provider));
    if (SUCCEEDED(hr)) hr = provider->GetClassInfo(&coclass);
    if (FAILED(hr)) return E_NOINTERFACE;
    TYPEATTR* attributes = nullptr;
    if (FAILED(coclass->GetTypeAttr(&attributes))) return E_NOINTERFACE;
    const WORD count = attributes->cImplTypes;
    coclass->ReleaseTypeAttr(attributes);
    for (UINT i = 0; i < count; ++i) {
        INT flags = 0;
        HREFTYPE ref = 0;
        constexpr INT wanted = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) || (flags & wanted) != wanted) continue;
        if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, &events)))
            return E_NOINTERFACE;
        if (FAILED(events->GetTypeAttr(&attributes))) return E_NOINTERFACE;
        iid = attributes->guid;
        events->ReleaseTypeAttr(attributes);
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Answers the object's event interface; each event calls the script's procedure.
class event_sink final : public host::untyped_dispatch<event_sink> {
public:
    event_sink(ComPtr<ITypeInfo> events, const IID& iid, std::wstring prefix, IActiveScript* engine)
        : events_(std::move(events)), iid_(iid), prefix_(std::move(prefix)), engine_(engine) {}

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID lcid, WORD, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* info, UINT* bad_argument) noexcept override {
        if (result) VariantInit(result);
        unique_bstr name;
        UINT found = 0;
        if (FAILED(events_->GetNames(id, name.put(), 1, &found)) || found == 0) return DISP_E_MEMBERNOTFOUND;
        std::wstring procedure;
        try {
            procedure = prefix_ + name.text();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        ComPtr<IDispatch> script;
        if (FAILED(engine_->GetScriptDispatch(nullptr, &script)) || !script) return S_OK;
        LPOLESTR names[] = {procedure.data()};
        DISPID target = DISPID_UNKNOWN;
        if (FAILED(script->GetIDsOfNames(IID_NULL, names, 1, lcid, &target))) return S_OK;  // no handler
        DISPPARAMS none{};
        return script->Invoke(target, IID_NULL, lcid, DISPATCH_METHOD, params ? params : &none, result, info,
                              bad_argument);
    }

protected:
    void* query_more(REFIID riid) noexcept override {
        return riid == iid_ ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    ComPtr<ITypeInfo> events_;
    IID iid_;
    std::wstring prefix_;
    ComPtr<IActiveScript> engine_;
};

}  // namespace

HRESULT event_connection::connect(IUnknown* object, const std::wstring& prefix, IActiveScript* engine,
                                  std::unique_ptr<event_connection>& out, EXCEPINFO* info) noexcept {
    if (!object) return script_error(info, E_POINTER, L"There is no object to connect");
    ComPtr<ITypeInfo> events;
    IID iid{};
    if (FAILED(default_events(object, events, iid)))
        return script_error(info, E_NOINTERFACE, L"The object names no events in its class information");
    ComPtr<IConnectionPointContainer> points;
    std::unique_ptr<event_connection> made(new (std::nothrow) event_connection);
    if (!made) return E_OUTOFMEMORY;
    if (FAILED(object->QueryInterface(IID_PPV_ARGS(&points))) || FAILED(points->FindConnectionPoint(iid, &made->point_)))
        return script_error(info, E_NOINTERFACE, L"The object offers no connection point for its events");
    ComPtr<event_sink> sink;
    try {
        sink.Attach(new event_sink(events, iid, prefix, engine));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (const HRESULT hr = made->point_->Advise(sink->identity(), &made->cookie_); FAILED(hr)) {
        made->point_.Reset();
        return script_error(info, hr, L"The object refused the connection to its events");
    }
    object->QueryInterface(IID_PPV_ARGS(&made->identity_));
    out = std::move(made);
    return S_OK;
}

event_connection::~event_connection() {
    if (point_) point_->Unadvise(cookie_);
}

bool event_connection::serves(IUnknown* object) const noexcept {
    ComPtr<IUnknown> identity;
    return object && SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(&identity))) && identity == identity_;
}

}  // namespace tav::script
