#pragma once
// The one way errors leave this library: an HRESULT, with IErrorInfo set on the
// thread so that the caller (a VB host's Err object, a script, a .NET
// COMException) sees a source and a description.
#include <windows.h>

#include <oaidl.h>

#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace tav {

// Errors the controls raise themselves. Their codes and texts are the ones a
// VB host already tests Err.Number against.
enum class error_kind {
    overflow,                // 0x800A0006 "Overflow"
    division_by_zero,        // 0x800A000B "Division by zero"
    subscript_out_of_range,  // 0x800A0009 "Subscript out of range"
    type_mismatch,           // 0x800A000D "Type mismatch"
    object_not_set,          // 0x800A005B "Object variable or With block variable not set"
};

HRESULT code_of(error_kind kind) noexcept;
std::wstring_view text_of(error_kind kind) noexcept;

// Sets the thread's error information and returns hr, so a caller writes
// `return raise(hr, L"...")`. An S_ code is returned unchanged and sets nothing.
HRESULT raise(HRESULT hr, std::wstring_view description) noexcept;
HRESULT raise(error_kind kind) noexcept;

// Drops any error information left on the thread.
void clear_error_info() noexcept;

// Describes hr from the system's message table: for a code from a routine
// that sets no error information.
HRESULT describe_failure(HRESULT hr) noexcept;

namespace detail {
HRESULT keep_or_describe(HRESULT hr) noexcept;
HRESULT from_exception(HRESULT hr, EXCEPINFO& info) noexcept;
// Inside a catch block: the exception in flight as the call's failure (see
// guarded()). One copy for every boundary, which keeps each entry point small.
HRESULT failure_in_flight() noexcept;
}  // namespace detail

// Makes a call into another object or the system and returns its result; on
// failure keeps the error information the callee set, or describes the code
// from the system's message table when it set none. The thread's information
// is dropped before the call: what is found after it can only be the callee's,
// never a description left from something earlier.
template <class Call>
    requires std::is_invocable_r_v<HRESULT, Call&>
HRESULT propagate(Call&& call) noexcept {
    clear_error_info();
    return detail::keep_or_describe(call());
}

// The same for IDispatch::Invoke: the EXCEPINFO the call fills becomes the
// error information (DISP_E_EXCEPTION becomes the exception's own code), and
// its strings are freed.
template <class Call>
    requires std::is_invocable_r_v<HRESULT, Call&>
HRESULT propagate(EXCEPINFO& info, Call&& call) noexcept {
    clear_error_info();
    return detail::from_exception(call(), info);
}

// The system's message for hr, without the trailing line break; "Error 0x..."
// when the system has none. Throws std::bad_alloc.
std::wstring system_text(HRESULT hr);

// Thrown by code below an ABI boundary; guarded() turns it back into an HRESULT.
// Code that throws without having set error information names the failure
// here (static text) and guarded() sets it at the boundary, so a failure that
// is caught on the way leaves nothing on the thread.
struct hresult_error {
    HRESULT hr;
    std::wstring_view description{};

    static hresult_error of(error_kind kind) noexcept { return {code_of(kind), text_of(kind)}; }
};

// Below an ABI boundary: a failed step leaves through guarded() with its HRESULT
// (and whatever error information the step set).
inline void throw_if_failed(HRESULT hr) {
    if (FAILED(hr)) throw hresult_error{hr};
}

// Runs body at an ABI entry point: no exception crosses it.
// An hresult_error leaves as its code (with its description set, if it names
// one), std::bad_alloc as E_OUTOFMEMORY, anything else as E_UNEXPECTED.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return detail::failure_in_flight();
    }
}

}  // namespace tav

// Flat error paths: return the failure of a step as it is.
#define TAV_RETURN_IF_FAILED(expr)          \
    do {                                    \
        const HRESULT tav_hr_ = (expr);     \
        if (FAILED(tav_hr_)) return tav_hr_; \
    } while (0)
