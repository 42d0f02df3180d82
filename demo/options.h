#pragma once
// tavdemo's command line:
//   --out DIR      where the screenshots and their checks go (default: here)
//   --pause MS     the simulated reader's pause before each event (default 400)
//   --timeout S    how long a stage may wait for its Done (default 20 with the
//                  simulator, 120 with a real reader)
//   --level X      the security level given to Compare (default 5)
#include <windows.h>

#include <string>

namespace tav::demo {

struct options {
    std::wstring out = L".";
    long pause_ms = 400;
    long timeout_s = 0;  // 0: the default for the reader in use
    double level = 5.0;
};

// False, with a message, for anything it does not understand.
bool parse_options(int argc, wchar_t** argv, options& out, std::wstring& message);

}  // namespace tav::demo
