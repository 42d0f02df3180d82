#pragma once
// How the call log writes values: a VARIANT as its type and value
// ("VT_R4:151.25", "VT_ERROR:0x80020004", "VT_ARRAY|VT_UI1:412" with the
// element count, "VT_BYREF|VT_VARIANT:VT_EMPTY" with the value referred to),
// an interface identifier in braces.
#include <windows.h>

#include <oaidl.h>

#include <string>

namespace tav::sim {

std::wstring describe(const VARIANT& value);
std::wstring describe(const GUID& id);

}  // namespace tav::sim
