#include "common/template_text.h"

#include <climits>
#include <cwchar>
#include <utility>

namespace tav {

codec_status hex_length(std::int32_t lower, std::size_t count, std::size_t& length) noexcept {
    // The loop's 16-bit index starts at lower and must still hold lower + count
    // after the last byte; an empty array at 32,767 never steps.
    if (lower < min_byte_index || lower > max_byte_index + 1) return codec_status::overflow;
    if (count > static_cast<std::size_t>(max_byte_index + 1 - lower)) return codec_status::overflow;
    // The upper bound of an empty array is lower - 1, and it must fit too.
    if (count == 0 && lower == min_byte_index) return codec_status::overflow;
    length = 2 * count;
    return codec_status::ok;
}

codec_status byte_count(std::size_t length, std::size_t& count) noexcept {
    if (length > max_text_length) return codec_status::overflow;
    count = length / 2 + length % 2;
    return codec_status::ok;
}

template <utf16_unit Unit>
codec_status BytesToHex(std::int32_t lower, std::span<const std::uint8_t> bytes, std::basic_string<Unit>& text) {
    std::size_t length = 0;
    if (const codec_status s = hex_length(lower, bytes.size(), length); s != codec_status::ok) return s;
    std::basic_string<Unit> result(length, Unit{});
    write_hex(bytes, result.data());
    text = std::move(result);
    return codec_status::ok;
}

template <utf16_unit Unit>
codec_status HexToBytes(std::basic_string_view<Unit> text, std::vector<std::uint8_t>& bytes) {
    std::size_t count = 0;
    if (const codec_status s = byte_count(text.size(), count); s != codec_status::ok) return s;
    std::vector<std::uint8_t> result(count);
    read_hex(text, result.data());
    bytes = std::move(result);
    return codec_status::ok;
}

template codec_status BytesToHex(std::int32_t, std::span<const std::uint8_t>, std::u16string&);
template codec_status HexToBytes(std::u16string_view, std::vector<std::uint8_t>&);
#if WCHAR_MAX == 0xFFFF
template codec_status BytesToHex(std::int32_t, std::span<const std::uint8_t>, std::wstring&);
template codec_status HexToBytes(std::wstring_view, std::vector<std::uint8_t>&);
#endif

}  // namespace tav
