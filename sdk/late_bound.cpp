#include "sdk/late_bound.h"

#include "framework/error.h"

namespace tav::sdk {
namespace {

HRESULT dispid_of(IDispatch* object, const wchar_t* name, DISPID& id) noexcept {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return propagate([&] { return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); });
}

HRESULT invoke(IDispatch* object, DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result) noexcept {
    if (!object) return raise(error_kind::object_not_set);
    EXCEPINFO info{};
    UINT bad_argument = 0;
    return propagate(info, [&] {
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &bad_argument);
    });
}

HRESULT invoke(IDispatch* object, const wchar_t* name, WORD flags, DISPPARAMS& params, VARIANT* result) noexcept {
    if (!object) return raise(error_kind::object_not_set);
    DISPID id = DISPID_UNKNOWN;
    TAV_RETURN_IF_FAILED(dispid_of(object, name, id));
    return invoke(object, id, flags, params, result);
}

}  // namespace

HRESULT call_by_name(IDispatch* object, const wchar_t* name, const VARIANT& argument) noexcept {
    VARIANT args[] = {argument};  // a bitwise copy: the callee borrows it, nothing is freed here
    DISPPARAMS params{args, nullptr, 1, 0};
    unique_variant ignored;
    return invoke(object, name, DISPATCH_METHOD, params, ignored.put());
}

HRESULT put_by_name(IDispatch* object, const wchar_t* name, const VARIANT& value) noexcept {
    VARIANT args[] = {value};
    DISPID named[] = {DISPID_PROPERTYPUT};
    DISPPARAMS params{args, named, 1, 1};
    return invoke(object, name, DISPATCH_PROPERTYPUT, params, nullptr);
}

HRESULT get_by_name(IDispatch* object, const wchar_t* name, unique_variant& out) noexcept {
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    return invoke(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, params, out.put());
}

HRESULT get_by_id(IDispatch* object, DISPID id, unique_variant& out) noexcept {
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    return invoke(object, id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, params, out.put());
}

}  // namespace tav::sdk
