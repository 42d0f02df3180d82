#pragma once
// Where the boundary tests plant a fault: at the top of every entry point's
// body, inside the boundary, as if the body's first step had failed. It exists
// in the tests' seamed copies of the library code alone (TAV_TEST_SEAMS, see
// tests/boundary); everywhere else, the shipped tavlayer.ocx included, it is
// nothing at all.
#ifdef TAV_TEST_SEAMS
namespace tav::seam {

// The step a test plants (it throws as such a step does), or null for none.
using fault = void (*)();
inline fault planted = nullptr;

// Runs the planted step, if any.
inline void reached() {
    if (planted) planted();
}

}  // namespace tav::seam
#define TAV_FAULT_SEAM() ::tav::seam::reached()
#else
#define TAV_FAULT_SEAM() static_cast<void>(0)
#endif
