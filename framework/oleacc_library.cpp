#include "framework/oleacc_library.h"

#include "framework/com_ptr.h"

#include <oleauto.h>

#include <iterator>

namespace tav {
namespace {

using result_from_object_fn = LRESULT WINAPI(REFIID, WPARAM, LPUNKNOWN);
using object_from_window_fn = HRESULT WINAPI(HWND, DWORD, REFIID, void**);

}  // namespace

oleacc_library::oleacc_library() noexcept {
    // By its full path: a file of that name beside the host is never taken.
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    constexpr wchar_t file[] = L"\\oleacc.dll";
    if (length == 0 || length + std::size(file) > MAX_PATH) return;
    lstrcpyW(path + length, file);
    module_ = LoadLibraryW(path);
}

oleacc_library::~oleacc_library() {
    if (module_) FreeLibrary(module_);
}

LRESULT oleacc_library::result_from_object(REFIID riid, WPARAM wparam, IUnknown* object) const noexcept {
    auto* call = entry<result_from_object_fn>("LresultFromObject");
    if (!call) return 0;
    const LRESULT result = call(riid, wparam, object);
    return FAILED(static_cast<HRESULT>(result)) ? 0 : result;
}

HRESULT oleacc_library::object_from_window(HWND window, DWORD object_id, REFIID riid, void** out) const noexcept {
    auto* call = entry<object_from_window_fn>("AccessibleObjectFromWindow");
    if (!call) return E_NOTIMPL;
    return call(window, object_id, riid, out);
}

HRESULT oleacc_library::type_info(REFIID riid, ITypeInfo** out) const noexcept {
    *out = nullptr;
    if (!module_) return E_NOTIMPL;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module_, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return E_FAIL;
    com_ptr<ITypeLib> library;
    const HRESULT hr = LoadTypeLibEx(path, REGKIND_NONE, library.put());
    if (FAILED(hr)) return hr;
    return library->GetTypeInfoOfGuid(riid, out);
}

}  // namespace tav
