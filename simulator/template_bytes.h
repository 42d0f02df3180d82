#pragma once
// The bytes of a simulated template. They identify a finger: a 4-byte mark,
// the length, the finger's number, a body drawn from the number, and a
// checksum, a few hundred bytes in all (each finger its own length).
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tav::sim {

std::vector<BYTE> template_bytes(long finger);

// The finger whose template these bytes are, or nothing for any other bytes.
std::optional<long> finger_of(std::span<const BYTE> bytes) noexcept;

// The bytes as upper-case hexadecimal text, two digits a byte.
std::wstring hex_of(std::span<const BYTE> bytes);

}  // namespace tav::sim
