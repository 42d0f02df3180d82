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

#include <string>

namespace tav {

// Writes under classes what RegisterTypeLib writes for library, whose file is
// path. Writing again changes nothing.
void write_type_library_keys(HKEY classes, ITypeLib* library, const std::wstring& path);

// Removes what write_type_library_keys wrote for this architecture, and the
// TypeLib and Interface keys when that leaves them empty. While the other
// architecture's entry of the same version stands, only this architecture's
// entry goes: the rest is the other's as well.
void remove_type_library_keys(HKEY classes, ITypeLib* library);

}  // namespace tav
