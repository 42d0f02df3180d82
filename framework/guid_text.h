#pragma once
// A GUID as the registry spells it: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#include <windows.h>

#include <objbase.h>

#include <string>

namespace tav {

inline std::wstring text_of(const GUID& guid) {
    wchar_t text[39];
    StringFromGUID2(guid, text, 39);
    return text;
}

}  // namespace tav
