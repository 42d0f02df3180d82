#pragma once
// The fingerprint SDK's classes the controls create, and whether a
// registration of them is the virtual reader's.
#include <windows.h>

#include "check_tool/file_facts.h"

#include <span>
#include <string_view>

namespace tav::check {

struct sdk_class {
    std::wstring_view name;
    const CLSID* clsid;
};

std::span<const sdk_class> sdk_classes();

// The virtual reader registers the SDK's classes for its own DLL, tavsim.dll.
inline constexpr std::wstring_view virtual_reader_file = L"tavsim.dll";
bool is_virtual_reader(const file_facts& file);

}  // namespace tav::check
