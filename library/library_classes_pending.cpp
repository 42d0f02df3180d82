// Stands in for library_classes.cpp until the control libraries build: the
// library registers and loads, and serves no class yet.
#include "library/library_description.h"

namespace tav::library {

std::span<const class_entry> classes() noexcept { return {}; }

}  // namespace tav::library
