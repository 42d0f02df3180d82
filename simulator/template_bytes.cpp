#include "simulator/template_bytes.h"

#include <cstdint>

namespace tav::sim {
namespace {

constexpr BYTE mark[] = {0xF1, 'P', 'T', 0x01};
constexpr size_t header_size = sizeof mark + 2 + 4;  // mark, length, finger
constexpr size_t checksum_size = 2;

void put16(std::vector<BYTE>& out, uint16_t value) {
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8));
}

uint16_t get16(std::span<const BYTE> bytes, size_t at) noexcept {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Fletcher-16 over everything before the checksum.
uint16_t checksum(std::span<const BYTE> bytes) noexcept {
    uint32_t a = 0;
    uint32_t b = 0;
    for (BYTE byte : bytes) {
        a = (a + byte) % 255;
        b = (b + a) % 255;
    }
    return static_cast<uint16_t>((b << 8) | a);
}

size_t length_for(long finger) noexcept {
    return 300 + static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(finger)) * 37u) % 150u);
}

}  // namespace

std::vector<BYTE> template_bytes(long finger) {
    const size_t length = length_for(finger);
    std::vector<BYTE> out(std::begin(mark), std::end(mark));
    out.reserve(length);
    put16(out, static_cast<uint16_t>(length));
    const auto number = static_cast<uint32_t>(finger);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(number >> shift));
    // The minutiae, as far as anyone can tell: a stream seeded by the finger.
    uint32_t x = number * 2654435761u + 0x9E3779B9u;
    while (out.size() < length - checksum_size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out.push_back(static_cast<BYTE>(x >> 11));
    }
    put16(out, checksum(out));
    return out;
}

std::optional<long> finger_of(std::span<const BYTE> bytes) noexcept {
    if (bytes.size() < header_size + checksum_size) return std::nullopt;
    for (size_t i = 0; i < sizeof mark; ++i) {
        if (bytes[i] != mark[i]) return std::nullopt;
    }
    if (get16(bytes, sizeof mark) != bytes.size()) return std::nullopt;
    const size_t body_end = bytes.size() - checksum_size;
    if (get16(bytes, body_end) != checksum(bytes.first(body_end))) return std::nullopt;
    uint32_t number = 0;
    for (int i = 0; i < 4; ++i) number |= static_cast<uint32_t>(bytes[sizeof mark + 2 + i]) << (8 * i);
    return static_cast<long>(number);
}

std::wstring hex_of(std::span<const BYTE> bytes) {
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(bytes.size() * 2);
    for (BYTE byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

}  // namespace tav::sim
