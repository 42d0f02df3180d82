#pragma once
// Writes a type library file from its description through ICreateTypeLib2.
#include "library/type_description.h"

#include <string>

namespace tav::tools {

// A failed step of writing: which call, and what it answered.
struct write_error {
    HRESULT hr;
    std::string step;
};

// The types go in the description's order; syskind is the build's own.
// Throws write_error.
void write_type_library(const type_description::library& library, SYSKIND syskind, const std::wstring& path);

}  // namespace tav::tools
