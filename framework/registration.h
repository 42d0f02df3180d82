#pragma once
// Self-registration of an in-process control server: its type library (from
// the module's TYPELIB 1 resource) and, per control, the class and ProgID keys.
#include <windows.h>

#include <span>
#include <string_view>

namespace tav {

struct control_registration {
    const CLSID* clsid;
    std::wstring_view prog_id;  // also the class's name in component lists
    DWORD misc_status;          // OLEMISC_* for DVASPECT_CONTENT and every other aspect
    int toolbox_bitmap;         // bitmap resource of the module
};

struct server_registration {
    const GUID* type_library;
    WORD major, minor;  // of the type library
    std::wstring_view threading_model;
    std::span<const control_registration> controls;
};

// DllRegisterServer: registers the type library and every control for the
// module's own file. Registering again writes the same entries.
HRESULT register_server(const server_registration& server, HMODULE module) noexcept;

// DllUnregisterServer: removes what register_server wrote for this
// architecture, and leaves what the other architecture's registration of the
// same library still uses (the ProgID keys both views share).
HRESULT unregister_server(const server_registration& server) noexcept;

}  // namespace tav
