#include "framework/type_library.h"

#include "framework/error.h"
#include "framework/implements.h"
#include "framework/srw_lock.h"

#include <atomic>
#include <string>

namespace tav {
namespace {

struct library_cache {
    srw_lock lock;
    std::wstring path;  // empty: the module's own file
    com_ptr<ITypeLib> library;
};

std::atomic<unsigned> generation{0};

constinit library_cache cache;

HMODULE this_module() noexcept {
    if (module::instance()) return module::instance();
    HMODULE found = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &found);
    return found;
}

HRESULT load(const std::wstring& path, com_ptr<ITypeLib>& out) noexcept {
    std::wstring file = path;
    if (file.empty()) {
        wchar_t name[MAX_PATH + 1];
        const DWORD n = GetModuleFileNameW(this_module(), name, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return raise(E_FAIL, L"The file of the module cannot be found");
        file.assign(name, n);
    }
    const HRESULT hr = LoadTypeLibEx(file.c_str(), REGKIND_NONE, out.put());
    if (FAILED(hr)) return raise(hr, L"The type library of tavlayer cannot be loaded");
    return S_OK;
}

}  // namespace

HRESULT module_type_library(com_ptr<ITypeLib>& out) noexcept {
    return guarded([&] {
        library_cache& c = cache;
        const srw_lock::hold held(c.lock);
        if (!c.library) TAV_RETURN_IF_FAILED(load(c.path, c.library));
        out = c.library.copy();
        return S_OK;
    });
}

HRESULT type_info_of(REFGUID guid, com_ptr<ITypeInfo>& out) noexcept {
    com_ptr<ITypeLib> library;
    TAV_RETURN_IF_FAILED(module_type_library(library));
    const HRESULT hr = library->GetTypeInfoOfGuid(guid, out.put());
    if (FAILED(hr)) return raise(hr, L"The type library of tavlayer does not describe this type");
    return S_OK;
}

HRESULT vtable_type_info_of(REFIID dual, com_ptr<ITypeInfo>& out) noexcept {
    com_ptr<ITypeInfo> dispatch_view;
    TAV_RETURN_IF_FAILED(type_info_of(dual, dispatch_view));
    HREFTYPE vtable = 0;
    HRESULT hr = dispatch_view->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable);
    if (SUCCEEDED(hr)) hr = dispatch_view->GetRefTypeInfo(vtable, out.put());
    if (FAILED(hr)) return raise(hr, L"The interface is not a dual interface");
    return S_OK;
}

void set_type_library_path(std::wstring_view path) {
    library_cache& c = cache;
    const srw_lock::hold held(c.lock);
    c.path.assign(path);
    c.library.reset();
    generation.fetch_add(1);
}

unsigned type_library_generation() noexcept { return generation.load(); }

}  // namespace tav
