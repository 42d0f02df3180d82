#pragma once
// What decides which registrations a host process sees: its own bitness, the
// bitness of Windows, and whether it runs elevated (COM then ignores the
// classes registered for the user alone).
#include <windows.h>

#include "check_tool/places.h"

#include <optional>
#include <string>

namespace tav::check {

struct process_facts {
    check::bits bits;
    bool windows_64bit;
    std::optional<bool> elevated;  // nothing when the token cannot be read
};

process_facts this_process();

// "32-bit, on 64-bit Windows; elevated"
std::wstring describe(const process_facts& process);

// Whether a registration in that place is one COM reads for this process.
bool reads(const process_facts& process, place p);

}  // namespace tav::check
