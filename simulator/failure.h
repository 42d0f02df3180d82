#pragma once
// How the simulated SDK reports a failure: an HRESULT with error information
// whose source is "tavsim", set on the thread for vtable calls or written to
// the caller's EXCEPINFO for calls through IDispatch::Invoke.
#include <windows.h>

#include <oaidl.h>

#include <new>
#include <string_view>

namespace tav::sim {

HRESULT fail(HRESULT hr, std::wstring_view description) noexcept;
HRESULT fail_invoke(EXCEPINFO* info, HRESULT hr, std::wstring_view description) noexcept;

// The thread's error information (from fail()) moved into EXCEPINFO, so that
// a vtable failure reached through Invoke keeps its description.
HRESULT to_invoke(EXCEPINFO* info, HRESULT hr) noexcept;

// S_OK, or the failure FailNext prepared for `call` (error information set).
HRESULT prepared_failure(std::wstring_view call) noexcept;

// Thrown below an entry point once fail() has set the error information.
struct thrown_failure {
    HRESULT hr;
};

// Runs body at an entry point: no exception crosses it.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const thrown_failure& e) {
        return e.hr;
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY, L"Out of memory");
    } catch (...) {
        return fail(E_UNEXPECTED, L"Unexpected failure");
    }
}

}  // namespace tav::sim

// Returns the failure of a step as it is.
#define TAV_SIM_RETURN_IF_FAILED(expr)              \
    do {                                             \
        const HRESULT tav_sim_hr_ = (expr);          \
        if (FAILED(tav_sim_hr_)) return tav_sim_hr_; \
    } while (0)
