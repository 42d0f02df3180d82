#pragma once
// TemplateText: a template's bytes as two upper-case hexadecimal digits per
// byte, high digit first, nothing else. Portable code over bytes and UTF-16
// code units; the controls reach it through template_text_com.h, and the
// native fuzzing and benchmark builds compile this same file.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// A UTF-16 code unit: char16_t anywhere, wchar_t where it is 16 bits wide
// (Windows, so a BSTR is read and written in place).
template <class Unit>
concept utf16_unit = (std::same_as<Unit, char16_t> || std::same_as<Unit, wchar_t>) && sizeof(Unit) == 2;

enum class codec_status : std::uint8_t {
    ok,
    overflow,                // a bound or a length beyond the limits below
    subscript_out_of_range,  // an array that was never given bounds or storage
};

// Limits. Arrays are indexed with 16-bit signed integers, and the index
// overflows after the byte at 32,767, so the last usable index is 32,766.
// A text may be as long as anything BytesToHex writes for an array indexed
// from 0 (65,534 characters, from 32,767 bytes), so every such text reads
// back. An array that starts below 0 can give a longer text (up to 65,535
// bytes from -32,768), which does not.
inline constexpr std::int32_t min_byte_index = -32768;
inline constexpr std::int32_t max_byte_index = 32766;
inline constexpr std::size_t max_text_length = 65534;

// The length of the text for count bytes whose first index is lower.
codec_status hex_length(std::int32_t lower, std::size_t count, std::size_t& length) noexcept;
// The number of bytes a text of length characters decodes to: ceil(length / 2).
codec_status byte_count(std::size_t length, std::size_t& count) noexcept;

// The conversions without limits or allocation. write_hex writes exactly
// 2 * bytes.size() units; read_hex writes exactly ceil(text.size() / 2) bytes
// and takes any text, one pair of units per byte: blanks, tabs and line feeds
// are skipped, digits of either case are read up to the first other unit, and
// a pair with no digit before that is 0.
template <utf16_unit Unit>
void write_hex(std::span<const std::uint8_t> bytes, Unit* text) noexcept;
template <utf16_unit Unit>
void read_hex(std::basic_string_view<Unit> text, std::uint8_t* bytes) noexcept;

// The two routines: the limits first, then a new text or array. On failure
// the output is left as it was.
template <utf16_unit Unit>
codec_status BytesToHex(std::int32_t lower, std::span<const std::uint8_t> bytes, std::basic_string<Unit>& text);
template <utf16_unit Unit>
codec_status HexToBytes(std::basic_string_view<Unit> text, std::vector<std::uint8_t>& bytes);

// Which kernels this build runs ("sse2" or "scalar"), for test and benchmark logs.
const char* hex_kernels() noexcept;

}  // namespace tav
