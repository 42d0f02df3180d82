#include "simulator/registration.h"

#include "framework/error.h"
#include "framework/registry_key.h"
#include "sdk/identifiers.h"
#include "simulator/controller_interface.h"
#include "simulator/failure.h"
#include "simulator/log_text.h"

#include <olectl.h>

#include <optional>
#include <string>
#include <string_view>

namespace tav::sim {
namespace {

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
        if (n == 0) throw hresult_error{fail(HRESULT_FROM_WIN32(GetLastError()), L"Cannot find the simulator's file")};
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
            !registry_key::open(HKEY_CLASSES_ROOT, class_key(clsid_controller), other_view))
            registry_key::delete_tree(HKEY_CLASSES_ROOT, controller_progid);
        return S_OK;
    });
}

}  // namespace tav::sim
