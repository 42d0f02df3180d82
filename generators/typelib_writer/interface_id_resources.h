#pragma once
// The resources that name each control's interfaces for development
// environments: per class, _IID_<CLASS> and _SRCIID_<CLASS>, name 1, each a
// 32-bit length (16) and the identifier's 16 bytes.
#include "library/type_description.h"

#include <string>

namespace tav::generators {

// Resource script statements, one per resource.
std::string interface_id_resources(const type_description::library& library);

}  // namespace tav::generators
