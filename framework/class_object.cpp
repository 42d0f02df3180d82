#include "framework/class_object.h"

#include "framework/control_class.h"

namespace tav {

HRESULT class_object::CreateInstance(inside, IUnknown* outer, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return make_(riid, out);
}

HRESULT class_object::LockServer(inside, BOOL lock) {
    if (lock)
        module::lock();
    else
        module::unlock();
    return S_OK;
}

namespace {

HRESULT hand_out(instance_maker maker, REFIID riid, void** out) noexcept {
    return guarded([&] { return make<class_object>(maker)->QueryInterface(riid, out); });
}

}  // namespace

HRESULT get_class_object(std::span<const control_class* const> controls, REFCLSID clsid, REFIID riid,
                         void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const control_class* row : controls)
        if (*row->clsid == clsid) return hand_out(row->make, riid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace tav
