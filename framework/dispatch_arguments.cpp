// How one call's arguments travel (see the class comment for the why):
//
// - rgvarg runs backwards: slot 0 is the last argument. The first cNamedArgs
//   slots are the named ones; rgdispidNamedArgs[slot] is the position of the
//   parameter each one fills (DISPID_PROPERTYPUT the value of a property put,
//   the last visible parameter). parameter_of maps a slot to its position.
// - passed_ is a shallow copy of rgvarg: its VARIANTs own nothing and are
//   never cleared. Each is either the caller's VARIANT as given, or a typed
//   value or reference into values_[slot], which owns what was converted or
//   what the member writes. converted() hands passed_ on in rgvarg's order.
// - A read parameter not of the declared type gets a converted copy in
//   values_; the caller's variable is never touched. A written one either is
//   the caller's reference of the declared type (written in place) or gets a
//   zero in values_ and remembers the caller's variable in destinations_.
// - write_back runs only after the member succeeded: it converts every
//   remembered value first and stores them only when all conversions pass.
#include "framework/dispatch_arguments.h"

#include "framework/error.h"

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

// Bytes of a value stored through a typed reference; 0 for the types that
// are not stored as plain bytes (strings, decimals) or not at all.
size_t scalar_size(VARTYPE vt) noexcept {
    switch (vt) {
        case VT_I1: case VT_UI1: return 1;
        case VT_I2: case VT_UI2: case VT_BOOL: return 2;
        case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: return 4;
        case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
        default: return 0;
    }
}

// Types a typed reference can receive a written value in, as a VB variable of
// that type can be assigned one.
bool storable(VARTYPE vt) noexcept { return scalar_size(vt) || vt == VT_BSTR || vt == VT_DECIMAL; }

// The variable a chain of VT_BYREF|VT_VARIANT ends at; null when a link is null.
VARIANT* referenced(VARIANT* v) noexcept {
    for (int depth = 0; v && V_VT(v) == (VT_BYREF | VT_VARIANT); ++depth) {
        if (depth == 16) return nullptr;
        v = V_VARIANTREF(v);
    }
    return v;
}

void* data_of(VARIANT& v) noexcept { return &V_UI1(&v); }

// A value of type vt with nothing in it: 0, a null string or interface.
unique_variant zero_of(VARTYPE vt) noexcept {
    unique_variant v;
    std::memset(v.addr(), 0, sizeof(VARIANT));
    V_VT(v.addr()) = vt;
    return v;
}

// A DECIMAL with a scale beyond 28 or a sign other than 0 and DECIMAL_NEG is
// no number. Wine's text conversion of one can overrun its buffer, so such a
// value never reaches VariantChangeType.
bool a_number_if_decimal(const VARIANT& v) noexcept {
    const DECIMAL* d = V_VT(&v) == VT_DECIMAL                ? &V_DECIMAL(&v)
                       : V_VT(&v) == (VT_BYREF | VT_DECIMAL) ? V_DECIMALREF(&v)
                                                             : nullptr;
    return !d || (d->scale <= 28 && (d->sign == 0 || d->sign == DECIMAL_NEG));
}

// Where a written parameter's value goes: the variable at the end of a chain
// of VT_BYREF|VT_VARIANT (or the reference that variable holds), or the typed
// reference given. Null for a value, which has no place to go.
HRESULT destination_of(VARIANT& given, VARIANT*& out) noexcept {
    out = nullptr;
    if (!V_ISBYREF(&given)) return S_OK;
    VARIANT* target = referenced(&given);
    if (!target || (V_ISBYREF(target) && !V_BYREF(target))) return DISP_E_TYPEMISMATCH;
    out = target;
    return S_OK;
}

// The value a typed reference receives: value converted to its type, as a VB
// assignment converts it.
HRESULT value_for(const VARIANT& typed_ref, const VARIANT& value, unique_variant& out) noexcept {
    const VARTYPE own = static_cast<VARTYPE>(V_VT(&typed_ref) & ~VT_BYREF);
    if (!storable(own)) return raise(error_kind::type_mismatch);
    const HRESULT hr = VariantChangeType(out.put(), const_cast<VARIANT*>(&value), 0, own);
    if (hr == DISP_E_OVERFLOW) return raise(error_kind::overflow);
    if (FAILED(hr)) return raise(error_kind::type_mismatch);
    return S_OK;
}

// Stores a value of the reference's own type (from value_for) through it.
void store_through(VARIANT& typed_ref, unique_variant& value) noexcept {
    const VARTYPE own = static_cast<VARTYPE>(V_VT(&typed_ref) & ~VT_BYREF);
    if (own == VT_BSTR) {
        SysFreeString(*V_BSTRREF(&typed_ref));
        *V_BSTRREF(&typed_ref) = V_BSTR(value.addr());
        V_VT(value.addr()) = VT_EMPTY;  // the string now belongs to the caller
    } else if (own == VT_DECIMAL) {
        // wReserved is left as it is: a DECIMAL inside a VARIANT keeps the
        // VARIANT's type there.
        DECIMAL& d = *V_DECIMALREF(&typed_ref);
        const DECIMAL& from = V_DECIMAL(value.addr());
        d.scale = from.scale;
        d.sign = from.sign;
        d.Hi32 = from.Hi32;
        d.Lo64 = from.Lo64;
    } else {
        std::memcpy(V_BYREF(&typed_ref), data_of(*value.addr()), scalar_size(own));
    }
}

struct parameter_counts {
    UINT visible = 0;   // what a caller passes: neither the return value nor the locale
    UINT required = 0;  // the fewest arguments a call may give
};

parameter_counts count_parameters(const FUNCDESC& function) noexcept {
    parameter_counts counts;
    for (SHORT i = 0; i < function.cParams; ++i) {
        const USHORT flags = function.lprgelemdescParam[i].paramdesc.wParamFlags;
        if (flags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID)) continue;
        ++counts.visible;
        if (!(flags & (PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT))) counts.required = counts.visible;
    }
    if (function.cParamsOpt > 0 && static_cast<UINT>(function.cParamsOpt) <= counts.visible)
        counts.required = std::min(counts.required, counts.visible - static_cast<UINT>(function.cParamsOpt));
    return counts;
}

// The position, among the member's parameters, of the argument in rgvarg[slot];
// out of range when a name is.
LONG parameter_of(UINT slot, const DISPPARAMS& given, UINT visible) noexcept {
    if (slot >= given.cNamedArgs) return static_cast<LONG>(given.cArgs - 1 - slot);  // rgvarg runs backwards
    const DISPID id = given.rgdispidNamedArgs[slot];
    return id == DISPID_PROPERTYPUT ? static_cast<LONG>(visible) - 1 : id;
}

bool member_writes(std::span<const dispatch::written_parameter> written, MEMBERID member, LONG parameter) noexcept {
    return std::any_of(written.begin(), written.end(), [&](const dispatch::written_parameter& w) {
        return w.member == member && w.position == static_cast<UINT>(parameter);
    });
}

}  // namespace

HRESULT dispatch_arguments::prepare(const FUNCDESC& function, const DISPPARAMS& given,
                                    std::span<const dispatch::written_parameter> written, UINT* arg_error) {
    const parameter_counts counts = count_parameters(function);
    const UINT count = given.cArgs;
    if (count > counts.visible || count < counts.required) return DISP_E_BADPARAMCOUNT;

    count_ = 0;
    passed_.assign(count);
    std::copy_n(given.rgvarg, count, passed_.data());
    values_.assign(count);
    destinations_.assign(count);
    count_ = count;
    for (UINT slot = 0; slot < count; ++slot) {
        const LONG parameter = parameter_of(slot, given, counts.visible);
        if (parameter < 0 || parameter >= function.cParams) {
            if (arg_error) *arg_error = slot;
            return DISP_E_PARAMNOTFOUND;
        }
        const bool writes = member_writes(written, function.memid, parameter);
        const HRESULT hr = convert(slot, given.rgvarg[slot], function.lprgelemdescParam[parameter].tdesc, writes);
        if (FAILED(hr)) {
            if (arg_error) *arg_error = slot;
            return hr;
        }
    }
    converted_.rgvarg = passed_.data();
    converted_.cArgs = count;
    converted_.rgdispidNamedArgs = given.rgdispidNamedArgs;
    converted_.cNamedArgs = given.cNamedArgs;
    return S_OK;
}

HRESULT dispatch_arguments::convert(UINT slot, VARIANT& given, const TYPEDESC& declared, bool written) {
    const bool by_reference = declared.vt == VT_PTR;
    if (by_reference && !declared.lptdesc) return S_OK;
    const VARTYPE type = by_reference ? declared.lptdesc->vt : declared.vt;
    if (!convertible(type)) return S_OK;
    if (by_reference && written) return pass_written(slot, given, type);
    return pass_read(slot, type, by_reference);
}

HRESULT dispatch_arguments::pass_written(UINT slot, VARIANT& given, VARTYPE type) {
    // The destination is found from the caller's own VARIANT: a typed
    // reference given directly is that VARIANT, not our copy of it.
    VARIANT* destination = nullptr;
    TAV_RETURN_IF_FAILED(destination_of(given, destination));
    VARIANT& pass = passed_[slot];
    if (destination && V_VT(destination) == (VT_BYREF | type)) {
        pass = *destination;  // a reference of the declared type is written in place
        return S_OK;
    }
    // What the variable holds is never read: the member starts from zero, and
    // write_back takes its value to the destination (none for a value).
    unique_variant& value = values_[slot];
    value = zero_of(type);
    V_VT(&pass) = static_cast<VARTYPE>(VT_BYREF | type);
    V_BYREF(&pass) = data_of(*value.addr());
    destinations_[slot] = destination;
    return S_OK;
}

HRESULT dispatch_arguments::pass_read(UINT slot, VARTYPE type, bool by_reference) {
    VARIANT& pass = passed_[slot];
    if (V_VT(&pass) == (by_reference ? (VT_BYREF | type) : type))
        return by_reference && !V_BYREF(&pass) ? DISP_E_TYPEMISMATCH : S_OK;

    // The member gets a converted copy; the caller's variable stays as it is.
    VARIANT* source = referenced(&pass);
    if (!source || (V_ISBYREF(source) && !V_BYREF(source)) || !a_number_if_decimal(*source))
        return DISP_E_TYPEMISMATCH;
    unique_variant& value = values_[slot];
    const HRESULT hr = VariantChangeType(value.put(), source, 0, type);
    if (FAILED(hr)) return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    if (by_reference) {
        V_VT(&pass) = static_cast<VARTYPE>(VT_BYREF | type);
        V_BYREF(&pass) = data_of(*value.addr());
    } else {
        pass = value.get();  // still owned by values_
    }
    return S_OK;
}

HRESULT dispatch_arguments::write_back() noexcept {
    // Every conversion first, so that a failing one writes nothing.
    small_array<unique_variant, usual_count> converted;
    try {
        converted.assign(count_);
    } catch (...) {
        return raise(E_OUTOFMEMORY, L"Out of memory");
    }
    for (UINT slot = 0; slot < count_; ++slot) {
        const VARIANT* destination = destinations_[slot];
        if (destination && V_ISBYREF(destination))
            TAV_RETURN_IF_FAILED(value_for(*destination, values_[slot].get(), converted[slot]));
    }
    for (UINT slot = 0; slot < count_; ++slot) {
        VARIANT* destination = destinations_[slot];
        if (!destination) continue;
        if (V_ISBYREF(destination)) {
            store_through(*destination, converted[slot]);
        } else {
            // The variable takes the declared type, whatever it held.
            VariantClear(destination);
            values_[slot].detach_to(destination);
        }
    }
    return S_OK;
}

}  // namespace tav
