// write_hex and read_hex: a table-driven scalar path everywhere, and an SSE2
// path where the target always has SSE2 (x86-64). Define TAV_HEX_SCALAR to
// build the scalar path alone; the tests run against both builds.
#include "common/template_text.h"

#include <array>
#include <climits>
#include <cstring>
#include <cwchar>

#if !defined(TAV_HEX_SCALAR) && (defined(__SSE2__) || defined(_M_X64))
#define TAV_HEX_SSE2 1
#include <emmintrin.h>
#endif

namespace tav {
namespace {

// The two digits of every byte, ready to be copied as one 32-bit unit.
struct digit_pair {
    char16_t high, low;
};

constexpr std::array<digit_pair, 256> digit_pairs = [] {
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<digit_pair, 256> pairs{};
    for (int b = 0; b < 256; ++b) pairs[b] = {digits[b >> 4], digits[b & 15]};
    return pairs;
}();

// What a unit is worth when reading: a digit's value (0 to 15), skipped, or
// anything else, which ends the pair.
constexpr std::uint8_t skipped = 0x10;
constexpr std::uint8_t other = 0x20;

constexpr std::array<std::uint8_t, 256> unit_classes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (auto& c : classes) c = other;
    for (int i = 0; i < 10; ++i) classes['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        classes['A' + i] = static_cast<std::uint8_t>(10 + i);
        classes['a' + i] = static_cast<std::uint8_t>(10 + i);
    }
    classes[' '] = classes['\t'] = classes['\n'] = skipped;
    return classes;
}();

// Units above 0xFF are never digits nor skipped: they read as 0xFF does.
template <class Unit>
std::uint8_t class_of(Unit unit) noexcept {
    const auto u = static_cast<std::uint16_t>(unit);
    return unit_classes[u < 0xFF ? u : 0xFF];
}

// The byte of one pair: a skipped first unit leaves the second to be read by itself.
std::uint8_t pair_value(std::uint8_t first, std::uint8_t second) noexcept {
    if ((first | second) < 16) return static_cast<std::uint8_t>(first << 4 | second);
    if (first == skipped) return second < 16 ? second : 0;
    return first < 16 ? first : 0;
}

// One store a byte: pairing two into one 64-bit store gained nothing
// (BENCHMARKS.md, "Figures behind the code's choices").
template <class Unit>
void write_scalar(const std::uint8_t* bytes, std::size_t count, Unit* text) noexcept {
    static_assert(sizeof(digit_pair) == 2 * sizeof(Unit));
    for (std::size_t i = 0; i < count; ++i) std::memcpy(text + 2 * i, &digit_pairs[bytes[i]], sizeof(digit_pair));
}

template <class Unit>
void read_scalar(const Unit* text, std::size_t pairs, std::uint8_t* bytes) noexcept {
    for (std::size_t k = 0; k < pairs; ++k) bytes[k] = pair_value(class_of(text[2 * k]), class_of(text[2 * k + 1]));
}

#ifdef TAV_HEX_SSE2

// Sixteen nibbles (0 to 15) as the bytes of their upper-case digits.
__m128i nibble_digits(__m128i n) noexcept {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '0' - 10));
    return _mm_add_epi8(n, _mm_add_epi8(letters, _mm_set1_epi8('0')));
}

// 16 bytes at a time into 32 units.
template <class Unit>
std::size_t write_sse2(const std::uint8_t* bytes, std::size_t count, Unit* text) noexcept {
    const __m128i low_nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(b, 4), low_nibble);
        const __m128i low = _mm_and_si128(b, low_nibble);
        const __m128i first = nibble_digits(_mm_unpacklo_epi8(high, low));
        const __m128i second = nibble_digits(_mm_unpackhi_epi8(high, low));
        auto* out = reinterpret_cast<__m128i*>(text + 2 * i);
        _mm_storeu_si128(out + 0, _mm_unpacklo_epi8(first, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(first, zero));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(second, zero));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(second, zero));
    }
    return i;
}

// Where bytes lie in [low, high]: moved so that the range starts at -128 and
// compared signed, as SSE2 compares.
template <char low, char high>
__m128i in_range(__m128i b) noexcept {
    const __m128i moved = _mm_add_epi8(b, _mm_set1_epi8(static_cast<char>(0x80 - low)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + (high - low) + 1)));
}

// Sixteen units (packed to bytes) as their digit values, and a mask that is
// all ones where the unit was a digit. A unit above 0xFF packs to 0x00 or
// 0xFF, neither of them a digit.
__m128i digit_values(__m128i units, __m128i& is_digit) noexcept {
    const __m128i is_letter = in_range<'a', 'f'>(_mm_or_si128(units, _mm_set1_epi8(0x20)));
    is_digit = _mm_or_si128(in_range<'0', '9'>(units), is_letter);
    // '0'..'9' end in 0..9, 'A'..'F' and 'a'..'f' in 1..6.
    return _mm_add_epi8(_mm_and_si128(units, _mm_set1_epi8(0x0F)), _mm_and_si128(is_letter, _mm_set1_epi8(9)));
}

// Eight pairs of digit values (high, low) as eight bytes, one in each 16-bit lane.
__m128i pair_bytes(__m128i values) noexcept {
    const __m128i high = _mm_and_si128(_mm_slli_epi16(values, 4), _mm_set1_epi16(0x00F0));
    return _mm_or_si128(high, _mm_srli_epi16(values, 8));
}

// 32 units at a time into 16 bytes, as long as the blocks hold only digits;
// returns the pairs done.
template <class Unit>
std::size_t read_sse2_digits(const Unit* text, std::size_t pairs, std::uint8_t* bytes) noexcept {
    std::size_t k = 0;
    for (; k + 16 <= pairs; k += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(text + 2 * k);
        const __m128i first = _mm_packus_epi16(_mm_loadu_si128(in + 0), _mm_loadu_si128(in + 1));
        const __m128i second = _mm_packus_epi16(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3));
        __m128i first_ok, second_ok;
        const __m128i first_values = digit_values(first, first_ok);
        const __m128i second_values = digit_values(second, second_ok);
        if (_mm_movemask_epi8(_mm_and_si128(first_ok, second_ok)) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + k),
                         _mm_packus_epi16(pair_bytes(first_values), pair_bytes(second_values)));
    }
    return k;
}

// A block with anything but digits in it goes the scalar way.
template <class Unit>
std::size_t read_sse2(const Unit* text, std::size_t pairs, std::uint8_t* bytes) noexcept {
    std::size_t k = 0;
    for (;;) {
        k += read_sse2_digits(text + 2 * k, pairs - k, bytes + k);
        if (k + 16 > pairs) return k;
        read_scalar(text + 2 * k, 16, bytes + k);
        k += 16;
    }
}

#endif

}  // namespace

template <utf16_unit Unit>
void write_hex(std::span<const std::uint8_t> bytes, Unit* text) noexcept {
    std::size_t done = 0;
#ifdef TAV_HEX_SSE2
    done = write_sse2(bytes.data(), bytes.size(), text);
#endif
    write_scalar(bytes.data() + done, bytes.size() - done, text + 2 * done);
}

template <utf16_unit Unit>
void read_hex(std::basic_string_view<Unit> text, std::uint8_t* bytes) noexcept {
    const std::size_t pairs = text.size() / 2;
    std::size_t done = 0;
#ifdef TAV_HEX_SSE2
    done = read_sse2(text.data(), pairs, bytes);
#endif
    read_scalar(text.data() + 2 * done, pairs - done, bytes + done);
    if (text.size() % 2) {
        const std::uint8_t last = class_of(text.back());
        bytes[pairs] = last < 16 ? last : 0;
    }
}

const char* hex_kernels() noexcept {
#ifdef TAV_HEX_SSE2
    return "sse2";
#else
    return "scalar";
#endif
}

template void write_hex(std::span<const std::uint8_t>, char16_t*) noexcept;
template void read_hex(std::u16string_view, std::uint8_t*) noexcept;
#if WCHAR_MAX == 0xFFFF
template void write_hex(std::span<const std::uint8_t>, wchar_t*) noexcept;
template void read_hex(std::wstring_view, std::uint8_t*) noexcept;
#endif

}  // namespace tav
