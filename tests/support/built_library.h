#pragma once
// The build's own tavlayer.ocx, loaded without the registry: its class
// objects straight from DllGetClassObject, and DllCanUnloadNow's answer.
//
//   built_library ocx;
//   ASSERT_TRUE(ocx.loaded());
//   com_ptr<IUnknown> control = ocx.create(CLSID_RegTav);
//   ...
//   EXPECT_EQ(ocx.can_unload_now(), S_OK);
#include <windows.h>

#include <unknwn.h>

#include "framework/com_ptr.h"

#include <string>

namespace tav::support {

// <build>\tests\<area>\<test>.exe -> <build>\library\tavlayer.ocx
inline std::wstring built_library_path() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    for (int up = 0; up < 3; ++up) p.resize(p.find_last_of(L'\\'));
    return p + L"\\library\\tavlayer.ocx";
}

class built_library {
public:
    built_library() : module_(LoadLibraryW(built_library_path().c_str())) {}
    built_library(const built_library&) = delete;
    built_library& operator=(const built_library&) = delete;
    ~built_library() {
        if (module_) FreeLibrary(module_);
    }

    bool loaded() const noexcept { return module_ != nullptr; }

    // A new object of the class, through its class object (released again at once).
    com_ptr<IUnknown> create(REFCLSID clsid) const {
        com_ptr<IUnknown> object;
        const auto get = entry<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        if (!get) return object;
        com_ptr<IClassFactory> factory;
        if (FAILED(get(clsid, IID_IClassFactory, factory.put_void()))) return object;
        factory->CreateInstance(nullptr, IID_IUnknown, object.put_void());
        return object;
    }

    HRESULT can_unload_now() const {
        const auto can_unload = entry<HRESULT(STDAPICALLTYPE*)()>("DllCanUnloadNow");
        return can_unload ? can_unload() : E_NOTIMPL;
    }

private:
    template <class Function>
    Function entry(const char* name) const {
        return module_ ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }

    HMODULE module_;
};

}  // namespace tav::support
