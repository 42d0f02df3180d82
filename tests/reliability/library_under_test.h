#pragma once
// tavlayer.ocx of this build, loaded as a host's COM runtime would load it:
// LoadLibrary, then its class objects and DllCanUnloadNow, no registry.
#include "tests/support/built_library.h"

#include "framework/com_ptr.h"

#include <tavlayer.h>

namespace tav::reliability {

class library_under_test {
public:
    library_under_test() : module_(LoadLibraryW(support::built_library_path().c_str())) {
        get_class_ = module_.entry<get_class_fn>("DllGetClassObject");
        can_unload_ = module_.entry<can_unload_fn>("DllCanUnloadNow");
    }

    bool loaded() const noexcept { return get_class_ && can_unload_; }

    // A new control of that class (its IUnknown), or null.
    com_ptr<IUnknown> make(const CLSID& clsid) const noexcept {
        com_ptr<IClassFactory> factory;
        com_ptr<IUnknown> control;
        if (SUCCEEDED(get_class_(clsid, IID_IClassFactory, factory.put_void())))
            factory->CreateInstance(nullptr, IID_IUnknown, control.put_void());
        return control;
    }

    HRESULT can_unload_now() const noexcept { return can_unload_(); }

private:
    using get_class_fn = HRESULT STDAPICALLTYPE(REFCLSID, REFIID, void**);
    using can_unload_fn = HRESULT STDAPICALLTYPE();

    support::unique_module module_;
    get_class_fn* get_class_ = nullptr;
    can_unload_fn* can_unload_ = nullptr;
};

}  // namespace tav::reliability
