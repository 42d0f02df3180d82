#pragma once
// The one way errors leave this library: an HRESULT, with IErrorInfo set on the
// thread so that the caller (a VB host's Err object, a script, a .NET
// COMException) sees a source and a description.
#include <windows.h>

#include <oaidl.h>

#include <new>
#include <string>
#include <string_view>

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

// For an HRESULT that came back from a call into another object: keeps the
// error information the callee set, or describes hr from the system's message
// table when the callee set none.
HRESULT propagate(HRESULT hr) noexcept;

// For a failed IDispatch::Invoke: turns its EXCEPINFO into error information
// (DISP_E_EXCEPTION becomes the exception's own code) and frees its strings.
HRESULT propagate(HRESULT hr, EXCEPINFO& info) noexcept;

// The system's message for hr, without the trailing line break; "Error 0x..."
// when the system has none. Throws std::bad_alloc.
std::wstring system_text(HRESULT hr);

// Drops any error information left on the thread (before a call whose
// failure we want to describe ourselves).
void clear_error_info() noexcept;

// Thrown by code below an ABI boundary; guarded() turns it back into an HRESULT.
struct hresult_error {
    HRESULT hr;
};

// Below an ABI boundary: a failed step leaves through guarded() with its HRESULT
// (and whatever error information the step set).
inline void throw_if_failed(HRESULT hr) {
    if (FAILED(hr)) throw hresult_error{hr};
}

// Runs body at an ABI entry point: no exception crosses it.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const hresult_error& e) {
        return e.hr;
    } catch (const std::bad_alloc&) {
        return raise(E_OUTOFMEMORY, L"Out of memory");
    } catch (...) {
        return raise(E_UNEXPECTED, L"Unexpected failure");
    }
}

}  // namespace tav

// Flat error paths: return the failure of a step as it is.
#define TAV_RETURN_IF_FAILED(expr)          \
    do {                                    \
        const HRESULT tav_hr_ = (expr);     \
        if (FAILED(tav_hr_)) return tav_hr_; \
    } while (0)
