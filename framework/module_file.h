#pragma once
// Which module holds the framework's code, and where its file is.
#include <windows.h>

#include <string>

namespace tav {

// The DLL's handle as its entry point recorded it; where nothing recorded one
// (the controls linked into a program), the module this code was loaded from.
HINSTANCE this_module() noexcept;

// The full path of a module's file, however long. Fails with error information.
HRESULT module_path(HMODULE module, std::wstring& out) noexcept;

}  // namespace tav
