#pragma once
// One row per control class: what its class object makes, what the control
// tells its host about itself, and what registration and installer packages
// write for it. Nothing else states these values.
#include <windows.h>

#include "framework/class_object.h"

#include <span>
#include <string_view>

namespace tav {

struct accessible_layout;

struct control_class {
    const CLSID* clsid;
    instance_maker make;        // a new instance, for the class object
    const IID* events;          // the default source, a dispinterface
    std::wstring_view prog_id;  // also the class's name in component lists
    DWORD misc_status;          // OLEMISC_* for DVASPECT_CONTENT and every other aspect
    int toolbox_bitmap;         // bitmap resource of the module
    const accessible_layout* accessible = nullptr;  // what its window tells assistive technology
};

// DllGetClassObject over the rows of a control library.
HRESULT get_class_object(std::span<const control_class* const> controls, REFCLSID clsid, REFIID riid,
                         void** out) noexcept;

}  // namespace tav
