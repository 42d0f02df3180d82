#pragma once
// The check's findings as the lines a developer reads, and its verdict.
#include "check_tool/findings.h"

#include <string_view>

namespace tav::check {

// Prints every section; answers whether both controls can be created and the
// SDK's classes are registered for this process's bitness.
bool report(const findings& all, std::wstring_view own_version);

}  // namespace tav::check
