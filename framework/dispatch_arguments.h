#pragma once
// Brings the arguments of one IDispatch::Invoke to the types the member
// declares, so that the type library's Invoke accepts what script hosts send.
// A script passes a variable as VT_BYREF|VT_VARIANT, which typed by-reference
// parameters (long*, double*, BSTR*) reject: such an argument is converted into
// a typed temporary that the member receives by reference, and the temporary is
// written back into the caller's variable after the call.
#include <windows.h>

#include <oaidl.h>

#include "framework/small_array.h"
#include "framework/variant.h"

namespace tav {

class dispatch_arguments {
public:
    dispatch_arguments() noexcept = default;
    dispatch_arguments(const dispatch_arguments&) = delete;
    dispatch_arguments& operator=(const dispatch_arguments&) = delete;

    // Checks the count of given against function's parameters and converts
    // each argument. Fails with DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTFOUND,
    // DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW, with *arg_error the index in
    // rgvarg of the argument at fault. given must outlive this object.
    HRESULT prepare(const FUNCDESC& function, const DISPPARAMS& given, UINT* arg_error);

    // The arguments to pass on, laid out as given (same order, same names).
    DISPPARAMS* converted() noexcept { return &converted_; }

    // Stores the converted by-reference values in the caller's variables, in
    // the variable's own type where it converts back.
    void write_back() noexcept;

private:
    HRESULT convert(UINT slot, const TYPEDESC& declared);

    const DISPPARAMS* given_ = nullptr;
    // One object per call: the few arguments of a usual call live in it, not
    // on the heap, which a call would otherwise visit three times.
    static constexpr size_t usual_count = 8;
    small_array<VARIANT, usual_count> passed_;  // shallow: each is the caller's or points into values_
    small_array<unique_variant, usual_count> values_;
    small_array<UINT, usual_count> write_backs_;  // slots, the first write_back_count_ of them
    UINT write_back_count_ = 0;
    DISPPARAMS converted_{};
};

}  // namespace tav
