#pragma once
// The keys RegisterTypeLib writes for a type library, as registry entries, so
// that an installer package can author them instead of calling it.
#include <windows.h>

#include <oaidl.h>

#include "framework/registration.h"

#include <string_view>
#include <vector>

namespace tav::tools {

// TypeLib\{libid}\<version> with its path, FLAGS and HELPDIR entries, then
// Interface\{iid} for every dispatch or automation interface, in the order of
// the library. path and help_folder are written as given.
std::vector<registry_entry> type_library_entries(ITypeLib& library, std::wstring_view path,
                                                 std::wstring_view help_folder);

}  // namespace tav::tools
