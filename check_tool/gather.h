#pragma once
// Reads the registry and the files, and creates each control once.
#include "check_tool/findings.h"

namespace tav::check {

// Needs COM started on this thread, as an apartment.
findings gather();

}  // namespace tav::check
