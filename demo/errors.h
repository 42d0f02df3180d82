#pragma once
// How the demo host keeps what went wrong: an HRESULT, with error information
// on the thread that describe_failure (console.h) prints.
#include <windows.h>

#include <oaidl.h>

#include <new>
#include <string>
#include <string_view>

namespace tav::demo {

// Sets the thread's error information and returns hr.
HRESULT raise(HRESULT hr, std::wstring_view description) noexcept;

// The system's message for hr without the trailing line break; empty when it has none.
std::wstring system_message(HRESULT hr);

// The result of a call into another object or the system. The thread's error
// information is dropped first, so that what is found after a failure is the
// callee's, never a description left from earlier; a callee that set none gets
// the system's message for its code.
HRESULT keep_or_describe(HRESULT hr) noexcept;
template <class Call>
HRESULT propagate(Call&& call) noexcept {
    SetErrorInfo(0, nullptr);
    return keep_or_describe(call());
}

// The same for IDispatch::Invoke: the exception it filled in becomes the
// error information (DISP_E_EXCEPTION becomes its own code), its strings freed.
HRESULT from_exception(HRESULT hr, EXCEPINFO& info) noexcept;
template <class Call>
HRESULT propagate(EXCEPINFO& info, Call&& call) noexcept {
    SetErrorInfo(0, nullptr);
    return from_exception(call(), info);
}

// Runs body where no exception may leave.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return raise(E_OUTOFMEMORY, L"Out of memory");
    } catch (...) {
        return raise(E_UNEXPECTED, L"Unexpected failure");
    }
}

}  // namespace tav::demo

// Returns the failure of a step as it is.
#define TAV_DEMO_RETURN_IF_FAILED(expr)               \
    do {                                              \
        const HRESULT tav_demo_hr_ = (expr);          \
        if (FAILED(tav_demo_hr_)) return tav_demo_hr_; \
    } while (0)
