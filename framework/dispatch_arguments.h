#pragma once
// Brings the arguments of one IDispatch::Invoke to the types the member
// declares, so that the type library's Invoke accepts what script hosts send.
// A script passes a variable as VT_BYREF|VT_VARIANT, which typed by-reference
// parameters (long*, double*, BSTR*) reject: such an argument is converted into
// a typed temporary that the member receives by reference.
//
// The type library marks every by-reference parameter in and out, so it cannot
// say which ones a member writes; the member's interface does (written_parameter).
// A parameter the member only reads is never written back: the caller's variable
// keeps its type and value. A written one starts from zero of its declared type
// (what the caller's variable held is never read) and, once the member has
// succeeded, its value replaces the variable's; a typed reference of another
// type receives it converted to that type.
#include <windows.h>

#include <oaidl.h>

#include "framework/small_array.h"
#include "framework/variant.h"

#include <span>

namespace tav {
namespace dispatch {

// A by-reference parameter that a member writes.
struct written_parameter {
    MEMBERID member;
    UINT position;  // among the member's parameters, from 0
};

}  // namespace dispatch

class dispatch_arguments {
public:
    dispatch_arguments() noexcept = default;
    dispatch_arguments(const dispatch_arguments&) = delete;
    dispatch_arguments& operator=(const dispatch_arguments&) = delete;

    // Checks the count of given against function's parameters and converts
    // each argument; written lists the parameters of the interface's members
    // that the member writes. Fails with DISP_E_BADPARAMCOUNT,
    // DISP_E_PARAMNOTFOUND, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW, with
    // *arg_error the index in rgvarg of the argument at fault. given must
    // outlive this object.
    HRESULT prepare(const FUNCDESC& function, const DISPPARAMS& given,
                    std::span<const dispatch::written_parameter> written, UINT* arg_error);

    // The arguments to pass on, laid out as given (same order, same names).
    DISPPARAMS* converted() noexcept { return &converted_; }

    // After the member succeeded: stores what it wrote in the caller's
    // variables, all or none. Fails with error information, as a VB
    // assignment would: overflow (6) when a typed reference cannot hold the
    // value, type mismatch (13) when its type takes no such value.
    HRESULT write_back() noexcept;

private:
    // Brings passed_[slot] (a copy of given) to the declared type: a parameter
    // the member writes gets a fresh value to write, one it reads a converted copy.
    HRESULT convert(UINT slot, VARIANT& given, const TYPEDESC& declared, bool written);
    HRESULT pass_written(UINT slot, VARIANT& given, VARTYPE type);
    HRESULT pass_read(UINT slot, VARTYPE type, bool by_reference);

    // One object per call, in the call's frame for the usual few arguments.
    static constexpr size_t usual_count = 8;
    small_array<VARIANT, usual_count> passed_;         // shallow: each is the caller's or points into values_
    small_array<unique_variant, usual_count> values_;  // converted or written values
    small_array<VARIANT*, usual_count> destinations_;  // a written parameter's variable or typed reference
    UINT count_ = 0;
    DISPPARAMS converted_{};
};

}  // namespace tav
