#include "framework/type_library.h"

#include "framework/error.h"
#include "framework/module_file.h"
#include "framework/srw_lock.h"

#include <string>

namespace tav {
namespace {

struct library_cache {
    srw_lock lock;
    com_ptr<ITypeLib> library;
};

constinit library_cache cache;

HRESULT load(com_ptr<ITypeLib>& out) noexcept {
    std::wstring file;
    TAV_RETURN_IF_FAILED(module_path(this_module(), file));
    const HRESULT hr = LoadTypeLibEx(file.c_str(), REGKIND_NONE, out.put());
    if (FAILED(hr)) return raise(hr, L"The type library of tavlayer cannot be loaded");
    return S_OK;
}

}  // namespace

HRESULT module_type_library(com_ptr<ITypeLib>& out) noexcept {
    return guarded([&] {
        library_cache& c = cache;
        const srw_lock::hold held(c.lock);
        if (!c.library) TAV_RETURN_IF_FAILED(load(c.library));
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

}  // namespace tav
