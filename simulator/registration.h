#pragma once
// Registration of the simulated SDK: its DLL as the server of the SDK's
// classes and of the controller (ProgID tavsim.Controller). It refuses to
// take over a class that another file (the real SDK, another copy of the
// simulator) is registered for, unless told to replace it; then it keeps
// what it replaced beside its own server, says so on standard error, and
// puts it back when unregistered.
#include <windows.h>

#include <string_view>

namespace tav::sim {

HRESULT register_simulator(HMODULE module, bool replace = false) noexcept;
// Removes only the class keys that name this DLL (putting back what it
// replaced), and the ProgID when no other architecture's registration still
// uses it.
HRESULT unregister_simulator(HMODULE module) noexcept;
// DllInstall: no command line, or "replace" (regsvr32 /n /i:replace).
HRESULT install_simulator(HMODULE module, bool install, std::wstring_view command_line) noexcept;

}  // namespace tav::sim
