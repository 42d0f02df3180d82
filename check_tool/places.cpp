#include "check_tool/places.h"

#include <vector>

namespace tav::check {
namespace {

// The user's classes are redirected by view as the machine's are.
HKEY root_of(scope s) { return s == scope::machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
REGSAM view_of(bits b) { return b == bits::b32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

std::optional<std::wstring> expanded(const std::wstring& text) {
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring out(needed, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text.c_str(), out.data(), needed);
    if (written == 0 || written > needed) return std::nullopt;
    out.resize(written - 1);
    return out;
}

}  // namespace

std::wstring_view describe(bits b) { return b == bits::b32 ? L"32-bit" : L"64-bit"; }

std::wstring describe(place p) {
    std::wstring text = p.scope == scope::machine ? L"machine, " : L"user, ";
    text += describe(p.bits);
    text += L" view";
    return text;
}

std::vector<place> places_of_this_windows(bool windows_64bit) {
    std::vector<place> places;
    for (scope s : {scope::machine, scope::user}) {
        places.push_back({s, bits::b32});
        if (windows_64bit) places.push_back({s, bits::b64});
    }
    return places;
}

registry_key open_classes(place p, std::wstring_view path) {
    std::wstring full = L"Software\\Classes\\";
    full += path;
    return registry_key::open(root_of(p.scope), full, view_of(p.bits));
}

std::optional<std::wstring> text_value(const registry_key& key, std::wstring_view name) {
    if (!key) return std::nullopt;
    const std::wstring n(name);
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key.get(), n.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // One terminator more than the value needs: a stored value may lack its own.
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(data.data());
    if (type == REG_EXPAND_SZ) return expanded(text);
    return text;
}

}  // namespace tav::check
