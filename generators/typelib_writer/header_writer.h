#pragma once
// The C/C++ header of the library's interfaces, written from its description.
#include "library/type_description.h"

#include <string>

namespace tav::generators {

std::string header_text(const type_description::library& library);

}  // namespace tav::generators
