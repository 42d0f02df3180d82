#pragma once
// Registration of the simulated SDK: its DLL as the server of the SDK's
// classes and of the controller (ProgID tavsim.Controller). It refuses to
// take over classes that another DLL (the real SDK) is registered for.
#include <windows.h>

namespace tav::sim {

HRESULT register_simulator(HMODULE module) noexcept;
// Removes only the class keys that name this DLL, and the ProgID when no
// other architecture's registration still uses it.
HRESULT unregister_simulator(HMODULE module) noexcept;

}  // namespace tav::sim
