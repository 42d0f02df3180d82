#pragma once
// One enrollment and two verifications, told in plain words on standard
// output, with a screenshot after each stage.
#include "demo/options.h"

namespace tav::demo {

// The number of stages that did not behave (0: all did). Needs COM
// initialised for OLE on the calling thread.
int run_scenario(const options& settings);

}  // namespace tav::demo
