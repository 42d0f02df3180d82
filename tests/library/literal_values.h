#pragma once
// The identifiers that hosts were built against, written out by hand for the
// literal checks (never taken from the description the library is built from).
#include <windows.h>

#include <objbase.h>

#include <string>

namespace tav::literal {

inline constexpr const wchar_t* library_id = L"{C22B258F-27E2-4A79-AA9D-D13F44A29AF3}";
inline constexpr const wchar_t* reg_tav_clsid = L"{26552831-4D05-4ED3-B9F4-5D28FD32A0FD}";
inline constexpr const wchar_t* ver_tav_clsid = L"{B4BE6D2B-581F-4845-AB27-7CA3849F7DED}";
inline constexpr const wchar_t* reg_tav_interface = L"{3E56705B-6F07-4EF1-871F-609E5C0CF9F0}";
inline constexpr const wchar_t* ver_tav_interface = L"{4D3E0655-7BBE-4159-AA08-BC3A1C2F41E9}";
inline constexpr const wchar_t* reg_tav_events = L"{47450172-D21A-49FC-B8A6-8C2293E4703E}";
inline constexpr const wchar_t* ver_tav_events = L"{9F70FC4A-F287-4DF4-952B-E6B17AED2DEA}";

// Upper-case registry form, as the identifiers are written above.
inline std::wstring text_of(const GUID& guid) {
    wchar_t text[39];
    return StringFromGUID2(guid, text, 39) ? std::wstring(text) : std::wstring(L"(bad identifier)");
}

}  // namespace tav::literal
