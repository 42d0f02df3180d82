#include "framework/module_file.h"

#include "framework/error.h"
#include "framework/implements.h"

namespace tav {

HINSTANCE this_module() noexcept {
    if (module::instance()) return module::instance();
    HMODULE found = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &found);
    return found;
}

HRESULT module_path(HMODULE module, std::wstring& out) noexcept {
    return guarded([&] {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
            if (n == 0) return raise(HRESULT_FROM_WIN32(GetLastError()), L"The file of the module cannot be found");
            if (n < path.size()) {
                path.resize(n);
                out = std::move(path);
                return S_OK;
            }
            path.resize(path.size() * 2);  // truncated: try a longer buffer
        }
    });
}

}  // namespace tav
