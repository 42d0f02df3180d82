#pragma once
// Self-registration of an in-process control server: its type library (from
// the module's TYPELIB 1 resource) and, per control, the class and ProgID keys,
// for the machine or for the current user.
#include <windows.h>

#include "framework/boundary.h"
#include "framework/control_class.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

struct server_registration {
    const GUID* type_library;
    WORD major, minor;  // of the type library
    std::wstring_view threading_model;
    std::span<const control_class* const> controls;
};

// One key or value under HKEY_CLASSES_ROOT. An entry with no value only makes
// the key; the empty name is the key's default value.
struct registry_entry {
    std::wstring key;
    std::wstring name;
    std::optional<std::wstring> value;
};

// The class and ProgID keys of one control served from the file at path, in
// the order registration writes them. Installer packages author the same
// entries, so this is the one description of them.
std::vector<registry_entry> control_entries(const server_registration& server, const control_class& control,
                                            std::wstring_view path);

// The four below and install_server run inside the boundary: the exports
// enter it and hand them the `inside`; each may throw.

// DllRegisterServer: registers the type library and every control for the
// module's own file, for the whole machine. Registering again writes the same
// entries.
HRESULT register_server(inside, const server_registration& server, HMODULE module);

// DllUnregisterServer: removes what register_server wrote for this
// architecture, and leaves what the other architecture's registration of the
// same library still uses (the ProgID keys both views share).
HRESULT unregister_server(inside, const server_registration& server);

// The same entries under HKEY_CURRENT_USER\Software\Classes, which needs no
// administrator, and their removal; the machine's entries are not touched.
HRESULT register_server_for_user(inside, const server_registration& server, HMODULE module);
HRESULT unregister_server_for_user(inside, const server_registration& server, HMODULE module);

// DllInstall (regsvr32 /i, /n /i:user): command line "user" registers or
// unregisters for the current user; none or an empty one does
// what DllRegisterServer or DllUnregisterServer does; any other is
// E_INVALIDARG and writes nothing.
HRESULT install_server(inside, const server_registration& server, HMODULE module, bool install,
                       const wchar_t* command_line);

}  // namespace tav
