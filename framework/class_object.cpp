#include "framework/class_object.h"

namespace tav {

STDMETHODIMP class_object::CreateInstance(IUnknown* outer, REFIID riid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return make_(riid, out);
}

STDMETHODIMP class_object::LockServer(BOOL lock) noexcept {
    if (lock)
        module::lock();
    else
        module::unlock();
    return S_OK;
}

HRESULT get_class_object(std::span<const class_entry> classes, REFCLSID clsid, REFIID riid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const class_entry& entry : classes) {
        if (*entry.clsid != clsid) continue;
        return guarded([&] { return make<class_object>(entry.make)->QueryInterface(riid, out); });
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace tav
