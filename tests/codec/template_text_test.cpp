// The template text routines over plain bytes and UTF-16 text. Built twice:
// under Wine with the controls' compilers, and natively under
// UndefinedBehaviorSanitizer with both the SIMD and the scalar kernels.
#include "common/template_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace tav {
namespace {

using bytes_t = std::vector<std::uint8_t>;

std::string narrow(std::u16string_view text) {
    std::string s;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            s += escaped;
        }
    }
    return s;
}

bytes_t random_bytes(std::size_t count, std::mt19937& rng) {
    bytes_t b(count);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// The text the way a person writes it down, one byte at a time.
std::u16string expected_text(const bytes_t& bytes) {
    std::u16string text;
    for (std::uint8_t b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += static_cast<char16_t>(pair[0]);
        text += static_cast<char16_t>(pair[1]);
    }
    return text;
}

// Reading as described for a stored text, one pair (or the lone last unit) at a time.
bytes_t expected_bytes(std::u16string_view text) {
    bytes_t bytes;
    for (std::size_t k = 0; k < text.size(); k += 2) {
        unsigned value = 0;
        for (char16_t c : text.substr(k, 2)) {
            if (c == u' ' || c == u'\t' || c == u'\n') continue;
            int digit = -1;
            if (c >= u'0' && c <= u'9') digit = c - u'0';
            if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
            if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
            if (digit < 0) break;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// The scalar kernels where the build asks for them alone; SSE2 wherever the
// target guarantees it, which every x86-64 does.
TEST(TemplateText, ReportsWhichKernelsItRuns) {
#if defined(TAV_HEX_SCALAR)
    constexpr const char* expected = "scalar";
#elif defined(__x86_64__) || defined(_M_X64) || defined(__SSE2__)
    constexpr const char* expected = "sse2";
#else
    constexpr const char* expected = "scalar";
#endif
    std::printf("hex kernels: %s\n", hex_kernels());
    EXPECT_STREQ(hex_kernels(), expected);
}

struct encode_case {
    std::int32_t lower;
    bytes_t bytes;
    codec_status status;
    const char16_t* text = nullptr;  // when written out here; else as expected_text gives
};

TEST(BytesToHex, WritesTwoUpperCaseDigitsPerByteWithinTheIndexLimits) {
    std::mt19937 rng(3);
    const encode_case cases[] = {
        {0, {0x00, 0x0A, 0xFF}, codec_status::ok, u"000AFF"},
        {5, {0x01, 0x02}, codec_status::ok, u"0102"},
        {0, {}, codec_status::ok, u""},
        {-7, {0x9C, 0x5E, 0xB1, 0xD0}, codec_status::ok, u"9C5EB1D0"},
        {32766, {0xAB}, codec_status::ok, u"AB"},
        {32767, {}, codec_status::ok, u""},            // the index never steps
        {32767, {0xAB}, codec_status::overflow},       // the step after the byte overflows
        {32768, {}, codec_status::overflow},
        {-32768, {0x12}, codec_status::ok, u"12"},
        {-32768, {}, codec_status::overflow},          // its upper bound is -32,769
        {-32769, {0x12}, codec_status::overflow},
        {0, random_bytes(32767, rng), codec_status::ok},
        {0, bytes_t(32768), codec_status::overflow},
        {-1, random_bytes(32768, rng), codec_status::ok},
        {-32768, random_bytes(65535, rng), codec_status::ok},
        {-32768, bytes_t(65536), codec_status::overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lower " << c.lower << ", " << c.bytes.size() << " bytes");
        std::u16string text = u"previous";
        ASSERT_EQ(BytesToHex(c.lower, c.bytes, text), c.status);
        if (c.status != codec_status::ok) {
            EXPECT_EQ(text, u"previous");
            continue;
        }
        EXPECT_EQ(text, expected_text(c.bytes)) << narrow(text.substr(0, 40));
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
}

struct decode_case {
    std::u16string text;
    bytes_t bytes;
};

TEST(HexToBytes, ReadsEitherCaseOddLengthsAndStrayUnitsPairByPair) {
    const decode_case cases[] = {
        {u"000AFF", {0x00, 0x0A, 0xFF}},
        {u"000aff", {0x00, 0x0A, 0xFF}},
        {u"aBcD", {0xAB, 0xCD}},
        {u"ABC", {0xAB, 0x0C}},
        {u"7", {0x07}},
        {u"", {}},
        {u"G1", {0x00}},
        {u"1G", {0x01}},
        {u"ZZ", {0x00}},
        {u" 7", {0x07}},
        {u"7 ", {0x07}},
        {u"\t7\n8", {0x07, 0x08}},
        {u"  ", {0x00}},
        {u" ", {0x00}},
        {u"\r7", {0x00}},             // only blanks, tabs and line feeds are skipped
        {u" G", {0x00}},
        {u"@A`a/0:9gG", {0x00, 0x00, 0x00, 0x00, 0x00}},
        {u"\uFF11\uFF12", {0x00}},    // full-width digits are not digits
        {u"\u0141\u0131", {0x00}},    // nor are 'A' and '1' plus 0x100
        {std::u16string(u"0\0F", 3), {0x00, 0x0F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        bytes_t bytes{0xEE};
        ASSERT_EQ(HexToBytes(std::u16string_view(c.text), bytes), codec_status::ok);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(HexToBytes, ReadsBackEveryLengthBytesToHexCanWriteAndNoMore) {
    const struct {
        std::size_t length;
        codec_status status;
        std::size_t bytes;
    } cases[] = {
        {32766, codec_status::ok, 16383},
        {32767, codec_status::ok, 16384},
        {65533, codec_status::ok, 32767},
        {65534, codec_status::ok, 32767},
        {65535, codec_status::overflow, 0},
        {65536, codec_status::overflow, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::u16string text(c.length, u'c');
        bytes_t bytes{0xEE};
        ASSERT_EQ(HexToBytes(std::u16string_view(text), bytes), c.status);
        if (c.status == codec_status::ok) {
            ASSERT_EQ(bytes.size(), c.bytes);
            EXPECT_EQ(bytes.front(), 0xCC);
            EXPECT_EQ(bytes.back(), c.length % 2 ? 0x0C : 0xCC);
        } else {
            EXPECT_EQ(bytes, bytes_t{0xEE});
        }
    }
}

// Long texts go through the wide kernels in blocks; any unit anywhere in a
// block must still be read exactly as a pair by itself would be.
TEST(HexToBytes, ReadsStrayUnitsInsideLongTextsLikeThePairAlone) {
    const char16_t alphabet[] = {u'0', u'5', u'9', u'A', u'F', u'a', u'f', u'c', u'G', u'g', u' ', u'\t', u'\n',
                                 u'\r', u'@', u'`', u'/', u':', u'\0', 0x0130, 0x0141, 0x8030, 0xFF10, 0xFFFF};
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
        const std::size_t length = rng() % 300;
        const unsigned stray_one_in = 1 + rng() % 64;  // from all stray to nearly all digits
        std::u16string text(length, u'0');
        for (auto& c : text) {
            c = rng() % stray_one_in == 0 ? alphabet[rng() % std::size(alphabet)] : u"0123456789ABCDEFabcdef"[rng() % 22];
        }
        for (std::size_t skip : {std::size_t{0}, std::size_t{1}}) {  // also from an odd address
            const std::u16string_view view = std::u16string_view(text).substr(std::min(skip, text.size()));
            bytes_t bytes;
            ASSERT_EQ(HexToBytes(view, bytes), codec_status::ok);
            ASSERT_EQ(bytes, expected_bytes(view)) << narrow(view);
        }
    }
}

TEST(TemplateText, RoundTripsRandomArraysOfEverySize) {
    std::mt19937 rng(7);
    for (std::size_t count : {0, 1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 1023, 1024, 1025, 16383, 16384, 32767}) {
        SCOPED_TRACE(count);
        const bytes_t bytes = random_bytes(count, rng);
        std::u16string text;
        ASSERT_EQ(BytesToHex(0, bytes, text), codec_status::ok);
        ASSERT_EQ(text, expected_text(bytes));
        bytes_t back;
        ASSERT_EQ(HexToBytes(std::u16string_view(text), back), codec_status::ok);
        EXPECT_EQ(back, bytes);
    }
}

// Every text written for an array indexed from 0 reads back; an array that
// starts below 0 can hold more bytes than that, and its text cannot.
TEST(TemplateText, ReadsBackWhatArraysFromZeroGiveButNotTheLongerTextsOfArraysBelowZero) {
    std::mt19937 rng(11);
    const struct {
        std::int32_t lower;
        std::size_t count;
        std::size_t length;
        codec_status read;
    } cases[] = {
        {0, 32767, 65534, codec_status::ok},
        {-1, 32767, 65534, codec_status::ok},
        {-1, 32768, 65536, codec_status::overflow},
        {-32768, 65535, 131070, codec_status::overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " bytes from " << c.lower);
        const bytes_t bytes = random_bytes(c.count, rng);
        std::u16string text;
        ASSERT_EQ(BytesToHex(c.lower, bytes, text), codec_status::ok);
        ASSERT_EQ(text.size(), c.length);
        bytes_t back{0xEE};
        ASSERT_EQ(HexToBytes(std::u16string_view(text), back), c.read);
        EXPECT_EQ(back, c.read == codec_status::ok ? bytes : bytes_t{0xEE});
    }
}

TEST(TemplateText, KernelsWriteAndReadExactlyTheirSpansFromAnyAddress) {
    std::mt19937 rng(11);
    const bytes_t source = random_bytes(200, rng);
    for (std::size_t start = 0; start < 4; ++start) {
        for (std::size_t count : {0, 1, 16, 17, 47, 64, 100}) {
            const std::span<const std::uint8_t> bytes(source.data() + start, count);
            std::u16string text(2 * count + 3, u'#');
            write_hex(bytes, text.data() + 1);
            EXPECT_EQ(text.front(), u'#');
            EXPECT_EQ(text.substr(2 * count + 1), u"##");
            const std::u16string_view written = std::u16string_view(text).substr(1, 2 * count);
            EXPECT_EQ(written, expected_text(bytes_t(bytes.begin(), bytes.end())));

            bytes_t back(count + 2, 0xEE);
            read_hex(written, back.data() + 1);
            EXPECT_EQ(back.front(), 0xEE);
            EXPECT_EQ(back.back(), 0xEE);
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin() + 1));
        }
    }
}

}  // namespace
}  // namespace tav
