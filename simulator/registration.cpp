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
    std::wstring_view name;
};

constexpr served_class served_classes[] = {
    {&sdk::clsid_reader_list, L"tavsim ReaderList"},
    {&sdk::clsid_enrollment_op, L"tavsim EnrollmentOp"},
    {&sdk::clsid_verify_capture_op, L"tavsim VerifyCaptureOp"},
    {&sdk::clsid_template, L"tavsim SdkTemplate"},
    {&sdk::clsid_matcher, L"tavsim Matcher"},
    {&clsid_controller, L"tavsim Controller"},
};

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

std::wstring_view file_name(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

bool same_text(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The DLL registered for a class, if any.
std::optional<std::wstring> server_of(const CLSID& clsid) {
    const registry_key key = registry_key::open(HKEY_CLASSES_ROOT, class_key(clsid) + L"\\InprocServer32");
    if (!key) return std::nullopt;
    return key.get(L"");
}

bool served_by(const CLSID& clsid, std::wstring_view own_path) {
    const auto server = server_of(clsid);
    return server && same_text(file_name(*server), file_name(own_path));
}

void register_class(const served_class& c, const std::wstring& path) {
    const registry_key key = registry_key::create(HKEY_CLASSES_ROOT, class_key(*c.clsid));
    key.set(L"", c.name);
    const registry_key server = registry_key::create(key.get(), L"InprocServer32");
    server.set(L"", path);
    server.set(L"ThreadingModel", L"Apartment");
}

}  // namespace

HRESULT register_simulator(HMODULE module) noexcept {
    return guarded([&] {
        const std::wstring path = module_path(module);
        for (const served_class& c : served_classes) {
            if (server_of(*c.clsid) && !served_by(*c.clsid, path))
                return fail(SELFREG_E_CLASS, L"Another server is registered for " + std::wstring(c.name) +
                                                 L"; the simulator never replaces a real SDK");
        }
        for (const served_class& c : served_classes) register_class(c, path);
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
            if (served_by(*c.clsid, path)) registry_key::delete_tree(HKEY_CLASSES_ROOT, class_key(*c.clsid));
        }
        // One ProgID key serves both architectures: it goes with the last class key.
        if (!registry_key::open(HKEY_CLASSES_ROOT, class_key(clsid_controller)) &&
            !registry_key::open(HKEY_CLASSES_ROOT, class_key(clsid_controller), KEY_READ | other_view))
            registry_key::delete_tree(HKEY_CLASSES_ROOT, controller_progid);
        return S_OK;
    });
}

}  // namespace tav::sim
