// What this module throws when a check inside the standard library fails.
//
// libstdc++ raises each such failure (a length beyond max_size(), an index out
// of range, a bad cast) through a helper of its own, and all those helpers sit
// in one object file that also links every standard exception class, the
// string type their messages are kept in, formatted printing and
// random_device: a large share of the module (BENCHMARKS.md, "The size of
// tavlayer.ocx"). cmake/gcc_runtime.cmake
// resolves the helpers to these functions instead. No code here catches a
// standard exception by name: guarded() turns any exception but bad_alloc into
// E_UNEXPECTED, so a host sees what it saw before.
#include <new>

namespace {

struct standard_library_check_failed {};

}  // namespace

extern "C" [[noreturn]] void tav_standard_library_check_failed() { throw standard_library_check_failed{}; }

extern "C" [[noreturn]] void tav_standard_library_out_of_memory() { throw std::bad_alloc(); }

extern "C" [[noreturn]] void tav_standard_library_bad_array_new_length() { throw std::bad_array_new_length(); }
