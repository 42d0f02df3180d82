#include "sdk/event_handler.h"

#include "framework/error.h"
#include "framework/variant.h"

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

}  // namespace tav::sdk
