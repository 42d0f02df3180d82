#pragma once
// Writes a type library file from its description through ICreateTypeLib2,
// then stores its dispinterfaces as widl does (dispinterface_records.h).
#include "library/type_description.h"

#include <string>

namespace tav::generators {

// A failed step of writing: which call, and what it answered.
struct write_error {
    HRESULT hr;
    std::string step;
};

// The file as ICreateTypeLib2 saves it: the types in the description's order;
// syskind is the build's own. Throws write_error.
void save_type_library(const type_description::library& library, SYSKIND syskind, const std::wstring& path);

// save_type_library, then its dispinterfaces stored as their own
// (dispinterface_records.h). This is the library that ships.
void write_type_library(const type_description::library& library, SYSKIND syskind, const std::wstring& path);

}  // namespace tav::generators
