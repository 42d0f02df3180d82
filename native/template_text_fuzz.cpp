// Fuzzing both routines against a plain reading of the format: any input is
// decoded as text, and encoded from any lower bound and read back.
//
// Input: a header of nine bytes, then the body (shorter inputs are all body).
//   flags   bit 3: take `lower` as it is (else its low 16 bits, signed)
//           bit 4: read the body as raw UTF-16 units (else one unit per body
//           byte, nearly all of them digits: see unit_of)
//           low six bits all set: instead of the body, a text of
//           65,504 + (count % 64) units and 32,736 + (count / 256 % 64) bytes
//   lower   32 bits, little-endian, signed
//   count   32 bits, little-endian: the limits alone are checked for it
// so that a short input reaches both sides of the limits at 65,534 units and
// at upper bound 32,766.
#include "common/template_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes_t = std::vector<std::uint8_t>;

void check(bool ok) {
    if (!ok) std::abort();
}

// The format read and written the slow, obvious way, one pair at a time.
int digit_of(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

bytes_t read_text(std::u16string_view text) {
    bytes_t bytes((text.size() + 1) / 2);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        unsigned value = 0;
        for (std::size_t i = 2 * k; i < 2 * k + 2 && i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c == u' ' || c == u'\t' || c == u'\n') continue;
            const int digit = digit_of(c);
            if (digit < 0) break;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes[k] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

std::u16string write_text(const bytes_t& bytes) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text(2 * bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

// Random units are almost never digits, and the wide kernels take only runs
// of 32 digits: map each byte to a unit, 240 of 256 to digits of either
// case and the rest to units that are skipped or are close to digits.
char16_t unit_of(std::uint8_t b) {
    static constexpr char16_t digits[] = u"0123456789ABCDEFabcdef";
    static constexpr char16_t others[] = {u' ', u'\t', u'\n', u'\r', u'G', u'g', u'@', u'`',
                                          u'/', u':', u'\0', 0x0130, 0x0141, 0x8030, 0xFF10, 0xFFFF};
    return b < 240 ? digits[b % 22] : others[b - 240];
}

// Whether a 16-bit index from lower over count bytes ends without overflow:
// both bounds within -32,768..32,767 and no step past 32,767.
bool bounds_fit(std::int64_t lower, std::size_t count) {
    const std::int64_t upper = lower + static_cast<std::int64_t>(count) - 1;
    if (lower < -32768 || lower > 32767 || upper < -32768 || upper > 32767) return false;
    return count == 0 || upper < 32767;
}

void read_any_text(const std::vector<char16_t>& units) {
    const std::u16string_view text(units.data(), units.size());
    bytes_t bytes{0xEE};
    const tav::codec_status status = tav::HexToBytes(text, bytes);
    if (text.size() > 65534) {
        check(status == tav::codec_status::overflow && bytes == bytes_t{0xEE});
        return;
    }
    check(status == tav::codec_status::ok);
    check(bytes == read_text(text));
}

void write_and_read_back(std::int32_t lower, const bytes_t& bytes) {
    std::u16string text = u"previous";
    const tav::codec_status status = tav::BytesToHex(lower, bytes, text);
    if (!bounds_fit(lower, bytes.size())) {
        check(status == tav::codec_status::overflow && text == u"previous");
        return;
    }
    check(status == tav::codec_status::ok);
    check(text == write_text(bytes));
    bytes_t back;
    const tav::codec_status read = tav::HexToBytes(std::u16string_view(text), back);
    check(read == (text.size() <= 65534 ? tav::codec_status::ok : tav::codec_status::overflow));
    if (read == tav::codec_status::ok) check(back == bytes);
}

void read_and_write_body(bool raw_units, std::int32_t lower, const std::uint8_t* body, std::size_t size) {
    std::vector<char16_t> units(raw_units ? size / 2 : size);
    if (raw_units && !units.empty()) std::memcpy(units.data(), body, 2 * units.size());
    if (!raw_units) {
        for (std::size_t i = 0; i < size; ++i) units[i] = unit_of(body[i]);
    }
    read_any_text(units);
    write_and_read_back(lower, bytes_t(body, body + size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) {
        read_and_write_body(false, 0, data, size);
        return 0;
    }
    const std::uint8_t flags = data[0];
    std::uint32_t raw_lower, count;
    std::memcpy(&raw_lower, data + 1, 4);
    std::memcpy(&count, data + 5, 4);
    const auto wide_lower = static_cast<std::int32_t>(raw_lower);
    const std::int32_t lower = flags & 8 ? wide_lower : static_cast<std::int16_t>(raw_lower & 0xFFFF);

    std::size_t length = 0, bytes = 0;
    const bool fits = bounds_fit(wide_lower, count);
    check((tav::hex_length(wide_lower, count, length) == tav::codec_status::ok) == fits);
    check(!fits || length == 2 * std::size_t{count});
    const bool readable = count <= 65534;
    check((tav::byte_count(count, bytes) == tav::codec_status::ok) == readable);
    check(!readable || bytes == (std::size_t{count} + 1) / 2);

    // At the limits only the sizes vary: a varied body there would only add
    // slow inputs to the corpus that explore nothing the short ones do not.
    if ((flags & 0x3F) == 0x3F) {
        read_any_text(std::vector<char16_t>(65504 + count % 64, u'c'));
        write_and_read_back(lower, bytes_t(32736 + count / 256 % 64, 0xC5));
        return 0;
    }
    read_and_write_body(flags & 16, lower, data + 9, size - 9);
    return 0;
}
