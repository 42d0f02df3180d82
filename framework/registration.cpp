#include "framework/registration.h"

#include "framework/com_ptr.h"
#include "framework/decimal_text.h"
#include "framework/error.h"
#include "framework/guid_text.h"
#include "framework/module_file.h"
#include "framework/registry_key.h"
#include "framework/type_library_keys.h"

#include <oleauto.h>

#include <optional>
#include <string>
#include <string_view>

namespace tav {
namespace {

constexpr bool win64 = sizeof(void*) == 8;
constexpr SYSKIND own_syskind = win64 ? SYS_WIN64 : SYS_WIN32;
constexpr std::wstring_view own_syskind_key = win64 ? L"\\win64" : L"\\win32";
constexpr std::wstring_view other_syskind_key = win64 ? L"\\win32" : L"\\win64";
// The registry view of the other architecture's classes.
constexpr REGSAM other_view = win64 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

// A call into the system through propagate; a failure is thrown.
template <class Call>
void check(Call&& call) {
    const HRESULT hr = propagate(call);
    if (FAILED(hr)) throw hresult_error{hr};
}

bool same_guid_text(const std::optional<std::wstring>& text, const GUID& guid) {
    if (!text) return false;
    const std::wstring expected = text_of(guid);
    return CompareStringOrdinal(text->c_str(), static_cast<int>(text->size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

std::wstring file_of(HMODULE module) {
    std::wstring path;
    throw_if_failed(module_path(module, path));
    return path;
}

std::wstring version_of(const server_registration& server) {
    return decimal_text(server.major) + L"." + decimal_text(server.minor);
}

std::wstring class_key(const control_registration& control) { return L"CLSID\\" + text_of(*control.clsid); }

constexpr wchar_t user_classes[] = L"Software\\Classes";  // under HKEY_CURRENT_USER

com_ptr<ITypeLib> type_library_of(const std::wstring& path) {
    com_ptr<ITypeLib> library;
    check([&] { return LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put()); });
    return library;
}

void register_type_library(const std::wstring& path) {
    const com_ptr<ITypeLib> library = type_library_of(path);
    std::wstring file = path;  // RegisterTypeLib takes a non-const string
    check([&] { return RegisterTypeLib(library.get(), file.data(), nullptr); });
}

// One control's rows of the registration table, under the given classes key.
void register_control(HKEY classes, const server_registration& server, const control_registration& control,
                      const std::wstring& path) {
    const std::wstring misc_status = decimal_text(control.misc_status);

    const registry_key key = registry_key::create(classes, class_key(control));
    key.set(L"", control.prog_id);
    registry_key::create(key.get(), L"ProgID").set(L"", control.prog_id);
    registry_key::create(key.get(), L"Control");
    const registry_key misc = registry_key::create(key.get(), L"MiscStatus");
    misc.set(L"", misc_status);
    registry_key::create(misc.get(), L"1").set(L"", misc_status);  // DVASPECT_CONTENT
    registry_key::create(key.get(), L"ToolboxBitmap32").set(L"", path + L", " + decimal_text(control.toolbox_bitmap));
    const registry_key server_key = registry_key::create(key.get(), L"InprocServer32");
    server_key.set(L"", path);
    server_key.set(L"ThreadingModel", server.threading_model);
    registry_key::create(key.get(), L"TypeLib").set(L"", text_of(*server.type_library));
    registry_key::create(key.get(), L"Version").set(L"", version_of(server));

    const registry_key prog_id = registry_key::create(classes, control.prog_id);
    prog_id.set(L"", control.prog_id);
    registry_key::create(prog_id.get(), L"CLSID").set(L"", text_of(*control.clsid));
}

// The ProgID key is one for both architectures: it goes only with the last
// class key that uses it, and only if it still names this class.
void unregister_prog_id(HKEY classes, const control_registration& control) {
    {
        const registry_key clsid = registry_key::open(classes, std::wstring(control.prog_id) + L"\\CLSID");
        if (!clsid || !same_guid_text(clsid.get(L""), *control.clsid)) return;
    }
    if (registry_key::open(classes, class_key(control), other_view)) return;
    registry_key::delete_tree(classes, control.prog_id);
}

void unregister_controls(HKEY classes, const server_registration& server) {
    for (const control_registration& control : server.controls) {
        registry_key::delete_tree(classes, class_key(control));
        unregister_prog_id(classes, control);
    }
}

// TypeLib\{libid}\<major>.<minor>\<lcid> (the numbers in hexadecimal), as
// RegisterTypeLib writes it.
std::wstring type_library_key(const server_registration& server) {
    wchar_t version[32];
    wsprintfW(version, L"\\%x.%x\\%lx", server.major, server.minor, static_cast<unsigned long>(LOCALE_NEUTRAL));
    return L"TypeLib\\" + text_of(*server.type_library) + version;
}

// The TypeLib key is one for both architectures, and UnRegisterTypeLib
// removes the interface keys of both: while the other architecture's
// registration stands, only this architecture's entry goes.
void unregister_type_library(const server_registration& server) {
    const std::wstring key = type_library_key(server);
    const auto entry = [&key](std::wstring_view syskind) {
        std::wstring path = key;
        return path += syskind;
    };
    if (!registry_key::open(HKEY_CLASSES_ROOT, entry(own_syskind_key))) return;  // not registered
    if (registry_key::open(HKEY_CLASSES_ROOT, entry(other_syskind_key))) {
        registry_key::delete_tree(HKEY_CLASSES_ROOT, entry(own_syskind_key));
        return;
    }
    check([&] {
        return UnRegisterTypeLib(*server.type_library, server.major, server.minor, LOCALE_NEUTRAL, own_syskind);
    });
}

}  // namespace

HRESULT register_server(const server_registration& server, HMODULE module) noexcept {
    return guarded([&] {
        const std::wstring path = file_of(module);
        register_type_library(path);
        for (const control_registration& control : server.controls)
            register_control(HKEY_CLASSES_ROOT, server, control, path);
        return S_OK;
    });
}

HRESULT unregister_server(const server_registration& server) noexcept {
    return guarded([&] {
        unregister_controls(HKEY_CLASSES_ROOT, server);
        unregister_type_library(server);
        return S_OK;
    });
}

HRESULT register_server_for_user(const server_registration& server, HMODULE module) noexcept {
    return guarded([&] {
        const std::wstring path = file_of(module);
        const registry_key classes = registry_key::create(HKEY_CURRENT_USER, user_classes);
        write_type_library_keys(classes.get(), type_library_of(path).get(), path);
        for (const control_registration& control : server.controls)
            register_control(classes.get(), server, control, path);
        return S_OK;
    });
}

HRESULT unregister_server_for_user(const server_registration& server, HMODULE module) noexcept {
    return guarded([&] {
        const registry_key classes = registry_key::open(HKEY_CURRENT_USER, user_classes);
        if (!classes) return S_OK;  // nothing registered
        unregister_controls(classes.get(), server);
        registry_key::delete_if_empty(classes.get(), L"CLSID");  // a user's classes may have had none
        remove_type_library_keys(classes.get(), type_library_of(file_of(module)).get());
        return S_OK;
    });
}

HRESULT install_server(const server_registration& server, HMODULE module, bool install,
                       const wchar_t* command_line) noexcept {
    if (!command_line || !*command_line) return install ? register_server(server, module) : unregister_server(server);
    if (std::wstring_view(command_line) != L"user")
        return raise(E_INVALIDARG, L"DllInstall takes no command line or the command line \"user\"");
    return install ? register_server_for_user(server, module) : unregister_server_for_user(server, module);
}

}  // namespace tav
