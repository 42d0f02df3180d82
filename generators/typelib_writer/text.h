#pragma once
// Small text helpers the writers of generated sources share.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace tav::generators {

// The description's names are ASCII.
inline std::string narrow(std::wstring_view s) { return std::string(s.begin(), s.end()); }

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// "3E56705B-6F07-4EF1-871F-609E5C0CF9F0"
inline std::string guid_string(const GUID& g) {
    return format("%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned long>(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
}

}  // namespace tav::generators
