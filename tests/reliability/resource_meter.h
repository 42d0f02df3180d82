#pragma once
// What a leak would show: simulated SDK objects alive, whether the library
// could unload, GDI and USER objects, private and heap memory. A run takes
// its baseline after a warm-up (caches filled, first allocations made) and
// checks the end against it within stated bounds.
#include "simulator/controller_interface.h"
#include "tests/reliability/library_under_test.h"

#include <cstddef>
#include <string>

namespace tav::reliability {

struct resource_figures {
    long live_objects = -1;         // the simulator's LiveObjects
    HRESULT can_unload = E_FAIL;    // DllCanUnloadNow, S_OK when nothing is alive or locked
    DWORD gdi_reported = 0;         // GetGuiResources(GR_GDIOBJECTS); Wine answers 0
    DWORD user_reported = 0;        // GetGuiResources(GR_USEROBJECTS); Wine answers 0
    long gdi_objects = 0;           // GDI objects in use, counted by probing (see gdi_objects_in_use)
    long windows = 0;               // windows of this thread, children and message-only ones included
    size_t private_bytes = 0;       // committed private memory (PrivateUsage, or the address space walked)
    size_t heap_bytes = 0;          // bytes allocated in the process's heaps
};

// Within these, an end figure counts as back at its baseline. One GDI object
// or window per cycle goes far beyond them in any run, and so does a leak of a
// few hundred bytes per cycle for the heap bound (BENCHMARKS.md, "Figures
// behind the code's choices").
// Wine makes a few GDI objects of its own once per process, at moments that
// depend on what ran before (3 after the baseline in some long x86_64 fuzz
// runs, always 3): hence 8.
struct leak_bounds {
    long gdi_objects = 8;
    long user_objects = 0;
    size_t private_bytes = 1024 * 1024;
    size_t heap_bytes = 64 * 1024;
};

// Which measure stands for which figure on this system, for the printed report.
std::string describe_measures();

resource_figures measure(sim::controller& sim, const library_under_test& library) noexcept;

// One line of figures, labelled.
void print_figures(const char* label, const resource_figures& figures);

// What is not back within bounds at the end, one line each; empty when nothing is.
std::string growth_between(const resource_figures& baseline, const resource_figures& end,
                           const leak_bounds& bounds = {});

// What is still alive when nothing should be: simulated SDK objects, or
// objects or locks that keep the library from unloading. Empty when nothing is.
std::string still_alive(const resource_figures& end);

// Both, for a run that ends with everything released.
inline std::string leaks_between(const resource_figures& baseline, const resource_figures& end,
                                 const leak_bounds& bounds = {}) {
    return still_alive(end) + growth_between(baseline, end, bounds);
}

}  // namespace tav::reliability
