#pragma once
// A file written whole or not at all: the bytes go to a new file beside the
// target, which then takes the target's place (keeping the target's
// attributes and security), so a failure part-way leaves the previous file
// as it was. A device (NUL, a port) is written in place.
#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace tav::verify {

// Creates the file at exactly `path`, or replaces it, with `bytes`. A failure
// names the path (never the file written beside it) and the system's reason.
// A path with a null character in it is refused, so that no other file is
// opened in its place.
HRESULT write_file(std::wstring_view path, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace tav::verify
