#pragma once
// An HRESULT as a developer looks it up: its code, and the symbolic name and
// meaning of the codes a failed creation commonly gives.
#include <windows.h>

#include <string>

namespace tav::check {

// "0x80040154 REGDB_E_CLASSNOTREG (class not registered)"; a code it does not
// name gets the system's message.
std::wstring describe_code(HRESULT hr);

}  // namespace tav::check
