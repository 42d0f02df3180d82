#pragma once
// The module's own type library (resource TYPELIB 1 of the DLL that holds this
// code), loaded once and kept for the life of the module.
#include <windows.h>

#include <oaidl.h>

#include "framework/com_ptr.h"

namespace tav {

// The loaded library. Fails with error information when it cannot be loaded.
HRESULT module_type_library(com_ptr<ITypeLib>& out) noexcept;

// The type info of a class or interface of the library (for a dual interface,
// its dispatch view).
HRESULT type_info_of(REFGUID guid, com_ptr<ITypeInfo>& out) noexcept;

// The vtable view of a dual interface: the one whose functions return HRESULTs.
HRESULT vtable_type_info_of(REFIID dual, com_ptr<ITypeInfo>& out) noexcept;

}  // namespace tav
