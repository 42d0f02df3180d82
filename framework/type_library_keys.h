#pragma once
// The keys that registering a type library writes, TypeLib\{libid}\<version>
// and Interface\{iid} for each automation interface, under a classes key of
// the caller's choosing. Registration for one user needs them under the
// user's classes, where the system's own calls cannot be relied on to put
// them: its per-user call registers machine-wide on some platforms, and
// overriding HKEY_CLASSES_ROOT around RegisterTypeLib would redirect it for
// every thread of the host process.
#include <windows.h>

#include <oaidl.h>

#include "framework/registration.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// What RegisterTypeLib writes for library, whose file is path: the version
// key TypeLib\{libid}\<version> with its file, FLAGS and (when one is given)
// HELPDIR entries, and Interface\{iid} for each automation interface, in the
// library's order. The installer packages author the same entries.
struct type_library_rows {
    std::vector<registry_entry> library;
    std::vector<registry_entry> interfaces;  // in each registry view RegisterTypeLib writes them to

    // Both, the library's first (one view, as an installer package authors them).
    std::vector<registry_entry> all() const {
        std::vector<registry_entry> entries = library;
        entries.insert(entries.end(), interfaces.begin(), interfaces.end());
        return entries;
    }
};
type_library_rows type_library_entries(ITypeLib* library, std::wstring_view path,
                                       std::optional<std::wstring_view> help_folder);

// Writes those entries under classes, the help folder being the file's folder
// for a version key made now. Writing again changes nothing.
void write_type_library_keys(HKEY classes, ITypeLib* library, const std::wstring& path);

// Removes what write_type_library_keys wrote for this architecture, and the
// TypeLib and Interface keys when that leaves them empty. While the other
// architecture's entry of the same version stands, only this architecture's
// entry goes: the rest is the other's as well.
void remove_type_library_keys(HKEY classes, ITypeLib* library);

}  // namespace tav
