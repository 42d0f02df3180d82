#include "simulator/registration.h"

#include "sdk/identifiers.h"
#include "simulator/com/unique_handle.h"
#include "simulator/controller_interface.h"
#include "simulator/failure.h"
#include "simulator/log_text.h"

#include <olectl.h>

#include <optional>
#include <string>
#include <string_view>

namespace tav::sim {
namespace {

[[noreturn]] void fail_on(LSTATUS status, std::wstring_view what, std::wstring_view path) {
    throw thrown_failure{fail(HRESULT_FROM_WIN32(static_cast<DWORD>(status)), std::wstring(what) + L" " + std::wstring(path))};
}

// One open registry key, and what registration does with keys. Failures
// throw with error information set.
class registry_key {
public:

    // parent\path, created where missing, open for writing.
    static registry_key create(HKEY parent, std::wstring_view path) {
        HKEY key = nullptr;
        const LSTATUS status = RegCreateKeyExW(parent, std::wstring(path).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                               nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS) fail_on(status, L"Cannot create the registry key", path);
        return registry_key(key);
    }
    // parent\path open with `access`; an empty key when it does not exist.
    static registry_key open(HKEY parent, std::wstring_view path, REGSAM access = KEY_READ) {
        HKEY key = nullptr;
        const LSTATUS status = RegOpenKeyExW(parent, std::wstring(path).c_str(), 0, access, &key);
        if (status == ERROR_FILE_NOT_FOUND) return registry_key(nullptr);
        if (status != ERROR_SUCCESS) fail_on(status, L"Cannot open the registry key", path);
        return registry_key(key);
    }
    // Deletes parent\path with everything under it; an absent key is no error.
    static void delete_tree(HKEY parent, std::wstring_view path) {
        LSTATUS status = ERROR_SUCCESS;
        {
            const registry_key key = open(parent, path, KEY_ALL_ACCESS);
            if (!key) return;
            status = RegDeleteTreeW(key.get(), nullptr);  // what is under it
        }
        if (status == ERROR_SUCCESS) status = RegDeleteKeyExW(parent, std::wstring(path).c_str(), 0, 0);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            fail_on(status, L"Cannot delete the registry key", path);
    }

    HKEY get() const noexcept { return key_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(key_); }

    // A REG_SZ value; the empty name is the key's default value.
    void set(std::wstring_view name, std::wstring_view value) const {
        const std::wstring v(value);
        const auto bytes = static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t));
        const LSTATUS status = RegSetValueExW(key_.get(), std::wstring(name).c_str(), 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(v.c_str()), bytes);
        if (status != ERROR_SUCCESS) fail_on(status, L"Cannot write the registry value", name);
    }
    // A REG_SZ or REG_EXPAND_SZ value as it is stored, with its type.
    struct text_value {
        DWORD type;
        std::wstring text;
    };
    std::optional<text_value> get_text(std::wstring_view name) const {
        const std::wstring n(name);
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
            ERROR_SUCCESS)
            return std::nullopt;
        value.resize(bytes / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        return text_value{type, value};
    }
    void set_text(std::wstring_view name, const text_value& value) const {
        const auto bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
        const LSTATUS status = RegSetValueExW(key_.get(), std::wstring(name).c_str(), 0, value.type,
                                              reinterpret_cast<const BYTE*>(value.text.c_str()), bytes);
        if (status != ERROR_SUCCESS) fail_on(status, L"Cannot write the registry value", name);
    }
    // Removes a value; an absent one is no error.
    void remove(std::wstring_view name) const {
        const LSTATUS status = RegDeleteValueW(key_.get(), std::wstring(name).c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            fail_on(status, L"Cannot delete the registry value", name);
    }

    // A REG_SZ value, or nothing when it is absent or of another type.
    std::optional<std::wstring> get(std::wstring_view name) const {
        const std::wstring n(name);
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
            return std::nullopt;
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            return std::nullopt;
        value.resize(bytes / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        return value;
    }

private:
    explicit registry_key(HKEY key) noexcept : key_(key) {}
    unique_handle<HKEY, RegCloseKey> key_;
};

constexpr bool win64 = sizeof(void*) == 8;
constexpr REGSAM other_view = win64 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

struct served_class {
    const CLSID* clsid;
    std::wstring_view name;  // the class key's own name is "tavsim <name>"
};

constexpr served_class served_classes[] = {
    {&sdk::clsid_reader_list, L"ReaderList"},
    {&sdk::clsid_enrollment_op, L"EnrollmentOp"},
    {&sdk::clsid_verify_capture_op, L"VerifyCaptureOp"},
    {&sdk::clsid_template, L"SdkTemplate"},
    {&sdk::clsid_matcher, L"Matcher"},
    {&clsid_controller, L"Controller"},
};

std::wstring shown(const served_class& c) { return L"the class " + std::wstring(c.name) + L" " + describe(*c.clsid); }

std::wstring class_key(const CLSID& clsid) { return L"CLSID\\" + describe(clsid); }

std::wstring module_path(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) throw thrown_failure{fail(HRESULT_FROM_WIN32(GetLastError()), L"Cannot find the simulator's file")};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A file as registrations name it, comparable with another: variables
// expanded, quotes dropped, the full long form.
std::wstring comparable_path(const registry_key::text_value& value) {
    std::wstring path = value.text;
    if (value.type == REG_EXPAND_SZ) {
        std::wstring expanded(32768, L'\0');
        const DWORD n = ExpandEnvironmentStringsW(path.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        if (n > 0 && n <= expanded.size()) path.assign(expanded.c_str());
    }
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
    std::wstring full(32768, L'\0');
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n > 0 && n < full.size()) path.assign(full.c_str());
    n = GetLongPathNameW(path.c_str(), full.data(), static_cast<DWORD>(full.size()));
    if (n > 0 && n < full.size()) path.assign(full.c_str());
    return path;
}

bool same_file(const registry_key::text_value& named, std::wstring_view own_path) {
    const std::wstring a = comparable_path(named);
    const std::wstring b = comparable_path({REG_SZ, std::wstring(own_path)});
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Values beside the simulator's server where it replaced another's: that
// server's file and threading model, to be put back when it goes.
constexpr wchar_t replaced_marker[] = L"tavsim replaced";  // the file it named, for people
constexpr wchar_t replaced_server[] = L"tavsim replaced server";
constexpr wchar_t replaced_threading[] = L"tavsim replaced ThreadingModel";

// The file another server of this class is registered as, if any: an
// in-process server that is not this DLL, or else a local server.
std::optional<std::wstring> other_server(const CLSID& clsid, std::wstring_view own_path) {
    const std::wstring key = class_key(clsid);
    if (const registry_key inproc = registry_key::open(HKEY_CLASSES_ROOT, key + L"\\InprocServer32")) {
        if (const auto named = inproc.get_text(L""); named && !named->text.empty())
            return same_file(*named, own_path) ? std::nullopt : std::optional(named->text);
    }
    if (const registry_key local = registry_key::open(HKEY_CLASSES_ROOT, key + L"\\LocalServer32")) {
        const auto named = local.get_text(L"");
        return named ? named->text : L"a local server";
    }
    return std::nullopt;
}

bool served_by(const CLSID& clsid, std::wstring_view own_path) {
    const registry_key key = registry_key::open(HKEY_CLASSES_ROOT, class_key(clsid) + L"\\InprocServer32");
    if (!key) return false;
    const auto named = key.get_text(L"");
    return named && same_file(*named, own_path);
}

// Said where whoever registers can see it: the console regsvr32 runs in, and
// a debugger.
void say_loudly(const std::wstring& text) noexcept {
    try {
        const std::wstring line = L"tavsim: " + text + L"\r\n";
        OutputDebugStringW(line.c_str());
        const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
        if (!err || err == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        DWORD mode = 0;
        if (GetConsoleMode(err, &mode)) {
            WriteConsoleW(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            return;
        }
        const int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
        WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    } catch (...) {
    }
}

void register_class(const served_class& c, const std::wstring& path, bool replacing) {
    const registry_key key = registry_key::create(HKEY_CLASSES_ROOT, class_key(*c.clsid));
    const registry_key server = registry_key::create(key.get(), L"InprocServer32");
    if (replacing) {
        // Only the server's values change, so that the real SDK's other keys stay as they are.
        const auto before = server.get_text(L"");
        const auto threading = server.get_text(L"ThreadingModel");
        const std::wstring other = *other_server(*c.clsid, path);
        if (before) server.set_text(replaced_server, *before);
        if (threading) server.set_text(replaced_threading, *threading);
        server.set(replaced_marker, other);
        say_loudly(L"REPLACED the registration of " + shown(c) + L": it named " + other +
                   L". Unregistering tavsim.dll (regsvr32 /u) puts it back.");
    } else if (!server.get_text(replaced_marker)) {
        key.set(L"", L"tavsim " + std::wstring(c.name));
    }
    server.set(L"", path);
    server.set(L"ThreadingModel", L"Apartment");
}

// Puts back the server it replaced, or removes the class it registered.
void unregister_class(const served_class& c) {
    const std::wstring key = class_key(*c.clsid);
    bool replaced = false;
    {
        const registry_key server = registry_key::open(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", KEY_READ | KEY_WRITE);
        if (server && server.get_text(replaced_marker)) {
            replaced = true;
            const auto before = server.get_text(replaced_server);
            const auto threading = server.get_text(replaced_threading);
            if (before) {
                server.set_text(L"", *before);
                if (threading)
                    server.set_text(L"ThreadingModel", *threading);
                else
                    server.remove(L"ThreadingModel");
                server.remove(replaced_server);
                server.remove(replaced_threading);
                server.remove(replaced_marker);
                say_loudly(L"put back the registration of " + shown(c) + L": it names " + before->text + L" again.");
                return;
            }
        }
    }
    // The other server was a local one: only the in-process key was the simulator's.
    registry_key::delete_tree(HKEY_CLASSES_ROOT, replaced ? key + L"\\InprocServer32" : key);
}

}  // namespace

HRESULT register_simulator(HMODULE module, bool replace) noexcept {
    return guarded([&] {
        const std::wstring path = module_path(module);
        bool replacing[std::size(served_classes)] = {};
        for (size_t i = 0; i < std::size(served_classes); ++i) {
            const served_class& c = served_classes[i];
            const auto other = other_server(*c.clsid, path);
            if (!other) continue;
            if (!replace) {
                say_loudly(L"NOT registered: " + shown(c) + L" names " + *other +
                           L". If that is no real SDK (another copy of tavsim.dll, say), regsvr32 /n /i:replace "
                           L"tavsim.dll replaces it; never do so where the real SDK is installed.");
                return fail(SELFREG_E_CLASS, L"Another server is registered for " + std::wstring(c.name) + L" (" +
                                                 *other + L"); the simulator replaces it only when told to");
            }
            replacing[i] = true;
        }
        for (size_t i = 0; i < std::size(served_classes); ++i) register_class(served_classes[i], path, replacing[i]);
        registry_key::create(HKEY_CLASSES_ROOT, class_key(clsid_controller) + L"\\ProgID").set(L"", controller_progid);
        const registry_key prog_id = registry_key::create(HKEY_CLASSES_ROOT, controller_progid);
        prog_id.set(L"", L"tavsim Controller");
        registry_key::create(prog_id.get(), L"CLSID").set(L"", describe(clsid_controller));
        return S_OK;
    });
}

HRESULT unregister_simulator(HMODULE module) noexcept {
    return guarded([&] {
        const std::wstring path = module_path(module);
        for (const served_class& c : served_classes) {
            if (served_by(*c.clsid, path)) unregister_class(c);
        }
        // One ProgID key serves both architectures: it goes with the last class key.
        if (!registry_key::open(HKEY_CLASSES_ROOT, class_key(clsid_controller)) &&
            !registry_key::open(HKEY_CLASSES_ROOT, class_key(clsid_controller), KEY_READ | other_view))
            registry_key::delete_tree(HKEY_CLASSES_ROOT, controller_progid);
        return S_OK;
    });
}

HRESULT install_simulator(HMODULE module, bool install, std::wstring_view command_line) noexcept {
    const bool replace = command_line == L"replace";
    if (!command_line.empty() && !replace)
        return fail(E_INVALIDARG, L"DllInstall takes no command line or the command line \"replace\"");
    if (!install) return unregister_simulator(module);
    return register_simulator(module, replace);
}

}  // namespace tav::sim
