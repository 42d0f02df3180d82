#include "demo/atl_container.h"

#include "demo/errors.h"

namespace tav::demo {
namespace {

using init_fn = BOOL(WINAPI*)();
using create_fn = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**, IUnknown**, REFIID, IUnknown*);

// Loaded once and kept: its window class must outlive every host window.
create_fn container_entry() noexcept {
    static const create_fn create = []() -> create_fn {
        HMODULE atl = LoadLibraryW(L"atl.dll");
        if (!atl) return nullptr;
        auto init = reinterpret_cast<init_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
        if (!init || !init()) return nullptr;
        return reinterpret_cast<create_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxCreateControlEx")));
    }();
    return create;
}

}  // namespace

HRESULT host_control(HWND window, const wchar_t* progid, hosted_control& out) noexcept {
    const create_fn create = container_entry();
    if (!create) return raise(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), L"atl.dll's ActiveX container is not available");
    // Wine's container falls back to a web browser for a name it cannot
    // resolve, and fails only later: resolve it first.
    CLSID clsid{};
    const HRESULT known = progid[0] == L'{' ? CLSIDFromString(progid, &clsid) : CLSIDFromProgID(progid, &clsid);
    if (FAILED(known)) return raise(known, L"The control's class is not registered");
    // The sink arguments are ignored by Wine's container; events are advised separately.
    return propagate(
        [&] { return create(progid, window, nullptr, out.container.put(), out.control.put(), IID_NULL, nullptr); });
}

}  // namespace tav::demo
