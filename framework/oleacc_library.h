#pragma once
// The system's oleacc.dll, loaded from the system folder for the calls that
// need it and let go after, so that the library imports it not at all and a
// host without assistive technology never loads it.
#include <windows.h>

#include <oaidl.h>

namespace tav {

class oleacc_library {
public:
    oleacc_library() noexcept;
    oleacc_library(const oleacc_library&) = delete;
    oleacc_library& operator=(const oleacc_library&) = delete;
    ~oleacc_library();

    explicit operator bool() const noexcept { return module_ != nullptr; }

    // LresultFromObject: the answer to WM_GETOBJECT; 0 when it cannot be made.
    LRESULT result_from_object(REFIID riid, WPARAM wparam, IUnknown* object) const noexcept;
    // AccessibleObjectFromWindow.
    HRESULT object_from_window(HWND window, DWORD object_id, REFIID riid, void** out) const noexcept;
    // The type information of riid in oleacc's own type library.
    HRESULT type_info(REFIID riid, ITypeInfo** out) const noexcept;

private:
    template <class Function>
    Function* entry(const char* name) const noexcept {
        return module_ ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)))
                       : nullptr;
    }

    HMODULE module_ = nullptr;
};

}  // namespace tav
