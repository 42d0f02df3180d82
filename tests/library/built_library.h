#pragma once
// The older names of the helpers in tests/support/built_library.h, for code
// not yet moved over to them.
#include "tests/support/built_library.h"

#include <string>

namespace tav::testing {

inline std::wstring built_library() { return support::built_library_path(); }
using support::build_folder;
using support::file_exists;
using support::narrow;
using support::other_architecture_library;
using support::unique_handle;
using support::unique_module;

}  // namespace tav::testing
