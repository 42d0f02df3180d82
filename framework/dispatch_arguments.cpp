#include "framework/dispatch_arguments.h"

#include <algorithm>
#include <cstring>

namespace tav {
namespace {

// Value types the conversion handles; anything else (VARIANT, records,
// arrays, user-defined types) goes to the type library's Invoke as given.
bool convertible(VARTYPE vt) noexcept {
    switch (vt) {
        case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
        case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
        case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BOOL: case VT_ERROR:
        case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN:
            return true;
        default:
            return false;
    }
}

size_t scalar_size(VARTYPE vt) noexcept {
    switch (vt) {
        case VT_I1: case VT_UI1: return 1;
        case VT_I2: case VT_UI2: case VT_BOOL: return 2;
        case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
        case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
        default: return 0;
    }
}

// The variable a chain of VT_BYREF|VT_VARIANT ends at; null when a link is null.
VARIANT* referenced(VARIANT* v) noexcept {
    for (int depth = 0; v && V_VT(v) == (VT_BYREF | VT_VARIANT); ++depth) {
        if (depth == 16) return nullptr;
        v = V_VARIANTREF(v);
    }
    return v;
}

void* data_of(VARIANT& v) noexcept { return &V_UI1(&v); }

// A DECIMAL with a scale beyond 28 or a sign other than 0 and DECIMAL_NEG is
// no number. Wine's text conversion of one can overrun its buffer, so such a
// value never reaches VariantChangeType.
bool a_number_if_decimal(const VARIANT& v) noexcept {
    const DECIMAL* d = V_VT(&v) == VT_DECIMAL                ? &V_DECIMAL(&v)
                       : V_VT(&v) == (VT_BYREF | VT_DECIMAL) ? V_DECIMALREF(&v)
                                                             : nullptr;
    return !d || (d->scale <= 28 && (d->sign == 0 || d->sign == DECIMAL_NEG));
}

// Stores value in a typed reference of another type (VT_BYREF|VT_I2 given for long*).
void store_through(VARIANT& typed_ref, const VARIANT& value) noexcept {
    const VARTYPE vt = static_cast<VARTYPE>(V_VT(&typed_ref) & ~VT_BYREF);
    unique_variant converted;
    if (FAILED(VariantChangeType(converted.put(), const_cast<VARIANT*>(&value), 0, vt))) return;
    if (vt == VT_BSTR) {
        SysFreeString(*V_BSTRREF(&typed_ref));
        *V_BSTRREF(&typed_ref) = V_BSTR(converted.addr());
        V_VT(converted.addr()) = VT_EMPTY;  // the string now belongs to the caller
        return;
    }
    if (const size_t size = scalar_size(vt)) std::memcpy(V_BYREF(&typed_ref), data_of(*converted.addr()), size);
}

// Stores value in a caller's variable, keeping the variable's type where the
// value converts to it.
void store(VARIANT& variable, const VARIANT& value) noexcept {
    const VARTYPE own = V_VT(&variable);
    if (own != V_VT(&value) && own != VT_EMPTY && own != VT_NULL) {
        unique_variant as_own;
        if (SUCCEEDED(VariantChangeType(as_own.put(), const_cast<VARIANT*>(&value), 0, own))) {
            VariantCopy(&variable, as_own.addr());
            return;
        }
    }
    VariantCopy(&variable, const_cast<VARIANT*>(&value));
}

}  // namespace

HRESULT dispatch_arguments::prepare(const FUNCDESC& function, const DISPPARAMS& given, UINT* arg_error) {
    given_ = &given;
    UINT visible = 0;
    UINT required = 0;
    for (SHORT i = 0; i < function.cParams; ++i) {
        const USHORT flags = function.lprgelemdescParam[i].paramdesc.wParamFlags;
        if (flags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID)) continue;
        ++visible;
        if (!(flags & (PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT))) required = visible;
    }
    if (function.cParamsOpt > 0 && static_cast<UINT>(function.cParamsOpt) <= visible)
        required = std::min(required, visible - static_cast<UINT>(function.cParamsOpt));

    const UINT count = given.cArgs;
    const UINT named = given.cNamedArgs;
    if (count > visible || count < required) return DISP_E_BADPARAMCOUNT;

    passed_.assign(count);
    std::copy_n(given.rgvarg, count, passed_.data());
    values_.assign(count);
    write_backs_.assign(count);
    write_back_count_ = 0;
    for (UINT slot = 0; slot < count; ++slot) {
        LONG parameter = static_cast<LONG>(count - 1 - slot);  // rgvarg runs backwards
        if (slot < named) {
            const DISPID id = given.rgdispidNamedArgs[slot];
            parameter = id == DISPID_PROPERTYPUT ? static_cast<LONG>(visible) - 1 : id;
        }
        if (parameter < 0 || parameter >= function.cParams) {
            if (arg_error) *arg_error = slot;
            return DISP_E_PARAMNOTFOUND;
        }
        const HRESULT hr = convert(slot, function.lprgelemdescParam[parameter].tdesc);
        if (FAILED(hr)) {
            if (arg_error) *arg_error = slot;
            return hr;
        }
    }
    converted_.rgvarg = passed_.data();
    converted_.cArgs = count;
    converted_.rgdispidNamedArgs = given.rgdispidNamedArgs;
    converted_.cNamedArgs = named;
    return S_OK;
}

HRESULT dispatch_arguments::convert(UINT slot, const TYPEDESC& declared) {
    const bool by_reference = declared.vt == VT_PTR;
    if (by_reference && !declared.lptdesc) return S_OK;
    const VARTYPE type = by_reference ? declared.lptdesc->vt : declared.vt;
    if (!convertible(type)) return S_OK;

    VARIANT& pass = passed_[slot];
    if (V_VT(&pass) == (by_reference ? (VT_BYREF | type) : type))
        return by_reference && !V_BYREF(&pass) ? DISP_E_TYPEMISMATCH : S_OK;

    VARIANT* source = referenced(&pass);
    if (!source || (V_ISBYREF(source) && !V_BYREF(source)) || !a_number_if_decimal(*source))
        return DISP_E_TYPEMISMATCH;
    unique_variant& value = values_[slot];
    const HRESULT hr = VariantChangeType(value.put(), source, 0, type);
    if (FAILED(hr)) return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;

    if (!by_reference) {
        pass = value.get();  // still owned by values_
        return S_OK;
    }
    const bool caller_variable = V_ISBYREF(&pass);
    V_VT(&pass) = static_cast<VARTYPE>(VT_BYREF | type);
    V_BYREF(&pass) = data_of(*value.addr());
    if (caller_variable) write_backs_[write_back_count_++] = slot;
    return S_OK;
}

void dispatch_arguments::write_back() noexcept {
    for (UINT i = 0; i < write_back_count_; ++i) {
        const UINT slot = write_backs_[i];
        VARIANT* variable = referenced(&given_->rgvarg[slot]);
        if (!variable) continue;
        if (V_ISBYREF(variable)) {
            if (V_BYREF(variable)) store_through(*variable, values_[slot].get());
        } else {
            store(*variable, values_[slot].get());
        }
    }
}

}  // namespace tav
