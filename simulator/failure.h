#pragma once
// How the simulated SDK reports a failure: an HRESULT with error information
// whose source is "tavsim", set on the thread for vtable calls or written to
// the caller's EXCEPINFO for calls through IDispatch::Invoke.
#include <windows.h>

#include <oaidl.h>

#include "framework/error.h"

#include <string_view>

namespace tav::sim {

HRESULT fail(HRESULT hr, std::wstring_view description) noexcept;
HRESULT fail_invoke(EXCEPINFO* info, HRESULT hr, std::wstring_view description) noexcept;

// The thread's error information (from fail()) moved into EXCEPINFO, so that
// a vtable failure reached through Invoke keeps its description.
HRESULT to_invoke(EXCEPINFO* info, HRESULT hr) noexcept;

// S_OK, or the failure FailNext prepared for `call` (error information set).
HRESULT prepared_failure(std::wstring_view call) noexcept;

}  // namespace tav::sim
