#pragma once
// Class objects and the table DllGetClassObject serves them from.
#include "framework/error.h"
#include "framework/implements.h"

namespace tav {

// Makes a new instance of one class and answers riid on it.
using instance_maker = HRESULT (*)(REFIID riid, void** out);

template <class T>
HRESULT make_instance(REFIID riid, void** out) noexcept {
    return guarded([&] {
        auto object = make<T>();
        return object->QueryInterface(riid, out);
    });
}

class class_object final : public implements<class_object, IClassFactory> {
public:
    explicit class_object(instance_maker make) noexcept : make_(make) {}

    HRESULT CreateInstance(inside, IUnknown* outer, REFIID riid, void** out);
    HRESULT LockServer(inside, BOOL lock);

private:
    instance_maker make_;
};

// DllCanUnloadNow: no object and no class-object lock left.
inline HRESULT can_unload_now() noexcept { return module::count() == 0 ? S_OK : S_FALSE; }

}  // namespace tav
