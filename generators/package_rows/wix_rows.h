#pragma once
// Registry entries as WiX RegistryValue elements of one component, under the
// class registry of the install's own scope (machine or user).
#include "framework/registration.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tav::generators {

struct row_error {
    std::wstring message;
};

// An include file for inside a WiX Component. references are the installer
// references (such as "[#file]") that values may contain; anything else an
// installer would read as a reference, a number or a key action is refused
// with row_error, so that no row installs something other than its entry.
// Element ids are id_prefix and a running number.
std::string wix_registry_rows(std::span<const registry_entry> entries, std::span<const std::wstring> references,
                              std::wstring_view id_prefix);

}  // namespace tav::generators
