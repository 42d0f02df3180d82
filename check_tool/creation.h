#pragma once
// Creating a control as a host does: by class identifier (containers, C++,
// .NET) and by ProgID (scripts, VB's CreateObject).
#include <windows.h>

#include <string_view>

namespace tav::check {

struct creation {
    HRESULT by_class_id;
    HRESULT by_prog_id;  // of the ProgID's lookup when that fails, else of the creation
};

// Needs COM started on this thread, as an apartment.
creation create_control(const CLSID& clsid, std::wstring_view prog_id);

}  // namespace tav::check
