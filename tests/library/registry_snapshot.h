#pragma once
// A registry subtree as sorted text lines (one per key and per value), so
// that two states compare with == and a difference prints readably.
#include <windows.h>

#include "framework/registry_key.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tav::testing {

namespace detail {

inline std::wstring value_text(DWORD type, const BYTE* data, DWORD bytes) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring s(reinterpret_cast<const wchar_t*>(data), bytes / sizeof(wchar_t));
        while (!s.empty() && s.back() == L'\0') s.pop_back();
        return s;
    }
    std::wstring hex;
    for (DWORD i = 0; i < bytes; ++i) {
        wchar_t b[4];
        std::swprintf(b, 4, L"%02x", data[i]);
        hex += b;
    }
    return L"type " + std::to_wstring(type) + L": " + hex;
}

inline void walk(HKEY key, const std::wstring& path, std::vector<std::wstring>& lines) {
    lines.push_back(L"[" + path + L"]");
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        BYTE data[16384];
        DWORD name_length = 16384, bytes = sizeof data, type = 0;
        if (RegEnumValueW(key, i, name, &name_length, nullptr, &type, data, &bytes) != ERROR_SUCCESS) break;
        lines.push_back(L"[" + path + L"] \"" + std::wstring(name, name_length) + L"\" = " + value_text(type, data, bytes));
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD name_length = 256;
        if (RegEnumKeyExW(key, i, name, &name_length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::wstring sub(name, name_length);
        const registry_key child = registry_key::open(key, sub);
        if (child) walk(child.get(), path + L"\\" + sub, lines);
    }
}

}  // namespace detail

// Every key and value under classes\path in the given view; nothing when the
// key does not exist. The lines do not name classes, so that the same entries
// under the machine's and the user's classes compare equal.
inline std::vector<std::wstring> snapshot(const std::wstring& path, REGSAM view, HKEY classes = HKEY_CLASSES_ROOT) {
    std::vector<std::wstring> lines;
    const registry_key key = registry_key::open(classes, path, view);
    if (!key) return lines;
    const std::wstring label = (view == KEY_WOW64_32KEY ? L"32:" : view == KEY_WOW64_64KEY ? L"64:" : L"") + path;
    detail::walk(key.get(), label, lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline std::vector<std::wstring> snapshot(const std::vector<std::wstring>& paths, REGSAM view,
                                          HKEY classes = HKEY_CLASSES_ROOT) {
    std::vector<std::wstring> lines;
    for (const std::wstring& p : paths) {
        auto part = snapshot(p, view, classes);
        lines.insert(lines.end(), part.begin(), part.end());
    }
    return lines;
}

}  // namespace tav::testing
