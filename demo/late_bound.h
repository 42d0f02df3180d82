#pragma once
// Calls by name through IDispatch, the way a script host reaches an object
// whose vtable the caller does not know.
#include <windows.h>

#include <oaidl.h>

#include "demo/com.h"

#include <initializer_list>

namespace tav::demo {

// Invokes member `name` (a method, or a property read with DISPATCH_PROPERTYGET)
// with the arguments in call order; the result, if any, goes to `result`.
HRESULT invoke_by_name(IDispatch* object, const wchar_t* name, WORD flags, std::initializer_list<VARIANT> arguments,
                       unique_variant* result = nullptr) noexcept;

}  // namespace tav::demo
