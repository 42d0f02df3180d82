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

std::wstring class_key(const control_class& control) { return L"CLSID\\" + text_of(*control.clsid); }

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
void register_control(HKEY classes, const server_registration& server, const control_class& control,
                      const std::wstring& path) {
    for (const registry_entry& entry : control_entries(server, control, path)) {
        const registry_key key = registry_key::create(classes, entry.key);
        if (entry.value) key.set(entry.name, *entry.value);
    }
}

// The ProgID key is one for both architectures: it goes only with the last
// class key that uses it, and only if it still names this class.
void unregister_prog_id(HKEY classes, const control_class& control) {
    {
        const registry_key clsid = registry_key::open(classes, std::wstring(control.prog_id) + L"\\CLSID");
        if (!clsid || !same_guid_text(clsid.get(L""), *control.clsid)) return;
    }
    if (registry_key::open(classes, class_key(control), other_view)) return;
    registry_key::delete_tree(classes, control.prog_id);
}

void unregister_controls(HKEY classes, const server_registration& server) {
    for (const control_class* control : server.controls) {
        registry_key::delete_tree(classes, class_key(*control));
        unregister_prog_id(classes, *control);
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

std::vector<registry_entry> control_entries(const server_registration& server, const control_class& control,
                                            std::wstring_view path) {
    const std::wstring clsid = class_key(control);
    const std::wstring prog_id(control.prog_id);
    const std::wstring misc_status = decimal_text(control.misc_status);
    const std::wstring file(path);
    return {
        {clsid, L"", prog_id},
        {clsid + L"\\ProgID", L"", prog_id},
        {clsid + L"\\Control", L"", std::nullopt},
        {clsid + L"\\MiscStatus", L"", misc_status},
        {clsid + L"\\MiscStatus\\1", L"", misc_status},  // DVASPECT_CONTENT
        {clsid + L"\\ToolboxBitmap32", L"", file + L", " + decimal_text(control.toolbox_bitmap)},
        {clsid + L"\\InprocServer32", L"", file},
        {clsid + L"\\InprocServer32", L"ThreadingModel", std::wstring(server.threading_model)},
        {clsid + L"\\TypeLib", L"", text_of(*server.type_library)},
        {clsid + L"\\Version", L"", version_of(server)},
        {prog_id, L"", prog_id},
        {prog_id + L"\\CLSID", L"", text_of(*control.clsid)},
    };
}

HRESULT register_server(inside, const server_registration& server, HMODULE module) {
    const std::wstring path = file_of(module);
    register_type_library(path);
    for (const control_class* control : server.controls)
        register_control(HKEY_CLASSES_ROOT, server, *control, path);
    return S_OK;
}

HRESULT unregister_server(inside, const server_registration& server) {
    unregister_controls(HKEY_CLASSES_ROOT, server);
    unregister_type_library(server);
    return S_OK;
}

HRESULT register_server_for_user(inside, const server_registration& server, HMODULE module) {
    const std::wstring path = file_of(module);
    const registry_key classes = registry_key::create(HKEY_CURRENT_USER, user_classes);
    write_type_library_keys(classes.get(), type_library_of(path).get(), path);
    for (const control_class* control : server.controls)
        register_control(classes.get(), server, *control, path);
    return S_OK;
}

HRESULT unregister_server_for_user(inside, const server_registration& server, HMODULE module) {
    const registry_key classes = registry_key::open(HKEY_CURRENT_USER, user_classes);
    if (!classes) return S_OK;  // nothing registered
    unregister_controls(classes.get(), server);
    registry_key::delete_if_empty(classes.get(), L"CLSID");  // a user's classes may have had none
    remove_type_library_keys(classes.get(), type_library_of(file_of(module)).get());
    return S_OK;
}

HRESULT install_server(inside in, const server_registration& server, HMODULE module, bool install,
                       const wchar_t* command_line) {
    if (!command_line || !*command_line)
        return install ? register_server(in, server, module) : unregister_server(in, server);
    if (std::wstring_view(command_line) != L"user")
        return raise(E_INVALIDARG, L"DllInstall takes no command line or the command line \"user\"");
    return install ? register_server_for_user(in, server, module) : unregister_server_for_user(in, server, module);
}

}  // namespace tav
