#pragma once
// What a registration's file is: where it is, whether it is there, its
// version and whether it is a 32- or a 64-bit module.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tav::check {

struct file_facts {
    std::wstring named;  // as the registration names it, quotes removed
    std::wstring found;  // the full path, when it is there
    bool exists = false;
    std::optional<std::wstring> version;  // "7.0.0.14"
    int module_bits = 0;                  // 32 or 64; 0 when it is no Windows module of either
};

// A name without a folder is looked for as the loader looks for a DLL.
file_facts inspect_file(std::wstring_view named);

// "C:\x\tavlayer.ocx: present, version 7.0.0.14, a 32-bit module" or "...: missing"
std::wstring describe(const file_facts& file);

// The name after the last backslash or slash.
std::wstring_view file_name_of(std::wstring_view path);

// Names compared as Windows compares file names, without regard to case.
bool same_name(std::wstring_view a, std::wstring_view b);

}  // namespace tav::check
