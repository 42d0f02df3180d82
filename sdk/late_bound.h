#pragma once
// Late-bound calls through IDispatch::Invoke, by name (GetIDsOfNames first) or
// by dispatch identifier.
// A failure comes back as an HRESULT with the callee's error information
// (its EXCEPINFO turned into IErrorInfo).
#include <windows.h>

#include <oaidl.h>

#include "framework/variant.h"

namespace tav::sdk {

// Calls method `name` with one argument.
HRESULT call_by_name(IDispatch* object, const wchar_t* name, const VARIANT& argument) noexcept;

// Writes property `name`.
HRESULT put_by_name(IDispatch* object, const wchar_t* name, const VARIANT& value) noexcept;

// Reads property `name`; the old value of `out` is cleared first.
HRESULT get_by_name(IDispatch* object, const wchar_t* name, unique_variant& out) noexcept;

// Reads the member with dispatch identifier `id` (DISPID_NEWENUM, say).
HRESULT get_by_id(IDispatch* object, DISPID id, unique_variant& out) noexcept;

}  // namespace tav::sdk
