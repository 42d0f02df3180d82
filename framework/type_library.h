#pragma once
// The module's own type library (resource TYPELIB 1 of the DLL that holds this
// code), loaded once and kept for the life of the module.
#include <windows.h>

#include <oaidl.h>

#include "framework/com_ptr.h"

#include <string_view>

namespace tav {

// The loaded library. Fails with error information when it cannot be loaded.
HRESULT module_type_library(com_ptr<ITypeLib>& out) noexcept;

// The type info of a class or interface of the library (for a dual interface,
// its dispatch view).
HRESULT type_info_of(REFGUID guid, com_ptr<ITypeInfo>& out) noexcept;

// The vtable view of a dual interface: the one whose functions return HRESULTs.
HRESULT vtable_type_info_of(REFIID dual, com_ptr<ITypeInfo>& out) noexcept;

// Loads the type library from this file instead of the module (a .tlb, or a
// DLL with its TYPELIB resource) from the next use on; an empty path goes back
// to the module. For programs that link the controls without the DLL.
void set_type_library_path(std::wstring_view path);

// Changes whenever set_type_library_path replaces the library, so that what
// was read from the old one is read again.
unsigned type_library_generation() noexcept;

}  // namespace tav
