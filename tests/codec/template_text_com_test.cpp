// The template text routines on real SAFEARRAYs, BSTRs and VARIANTs, with the
// error information a host sees.
#include "common/template_text_com.h"

#include "framework/com_ptr.h"
#include "framework/error.h"
#include "framework/variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tav {
namespace {

using bytes_t = std::vector<std::uint8_t>;

constexpr HRESULT overflow = static_cast<HRESULT>(0x800A0006);
constexpr HRESULT subscript_out_of_range = static_cast<HRESULT>(0x800A0009);
constexpr HRESULT type_mismatch = static_cast<HRESULT>(0x800A000D);

unique_safearray byte_array(LONG lower, const bytes_t& bytes) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), lower};
    unique_safearray a = unique_safearray::attach(SafeArrayCreate(VT_UI1, 1, &bound));
    if (a && !bytes.empty()) {
        safearray_lock lock(a.get());
        std::memcpy(lock.data(), bytes.data(), bytes.size());
    }
    return a;
}

bytes_t contents(SAFEARRAY* a) {
    const ULONG count = a->rgsabound[0].cElements;
    safearray_lock lock(a);
    return count ? bytes_t(lock.data<std::uint8_t>(), lock.data<std::uint8_t>() + count) : bytes_t();
}

std::wstring expected_text(const bytes_t& bytes) {
    std::wstring text;
    for (std::uint8_t b : bytes) {
        wchar_t pair[3];
        swprintf(pair, 3, L"%02X", b);
        text += pair;
    }
    return text;
}

bytes_t random_bytes(std::size_t count, std::mt19937& rng) {
    bytes_t b(count);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// The description the thread's error information carries now.
std::wstring error_description() {
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return L"(no error information)";
    unique_bstr text;
    info->GetDescription(text.put());
    return std::wstring(text.view());
}

std::wstring description_of(HRESULT hr) {
    if (hr == overflow) return L"Overflow";
    if (hr == subscript_out_of_range) return L"Subscript out of range";
    if (hr == type_mismatch) return L"Type mismatch";
    return L"?";
}

// Runs bytes_to_hex; on failure checks the code, the description and that
// the previous text is left in place.
std::optional<std::wstring> encode(SAFEARRAY* bytes, HRESULT expected) {
    clear_error_info();
    unique_bstr text(L"previous");
    const HRESULT hr = bytes_to_hex(bytes, text);
    EXPECT_EQ(hr, expected);
    if (FAILED(hr)) {
        EXPECT_EQ(error_description(), description_of(expected));
        EXPECT_EQ(text.view(), L"previous");
        return std::nullopt;
    }
    return std::wstring(text.view());
}

struct encode_case {
    LONG lower;
    bytes_t bytes;
    HRESULT hr;
    const wchar_t* text = nullptr;  // when written out here; else as expected_text gives
};

TEST(BytesToHexOnSafeArrays, WritesEveryLowerBoundWithinTheIndexLimits) {
    std::mt19937 rng(5);
    const encode_case cases[] = {
        {0, {0x00, 0x0A, 0xFF}, S_OK, L"000AFF"},
        {5, {0x01, 0x02}, S_OK, L"0102"},
        {0, {}, S_OK, L""},
        {-32768, {0x80, 0x7F}, S_OK, L"807F"},
        {-32768, random_bytes(65535, rng), S_OK},
        {-32768, {}, overflow},
        {32766, {0x3C}, S_OK, L"3C"},
        {32767, {0x3C}, overflow},
        {0, random_bytes(32767, rng), S_OK},
        {0, bytes_t(32768), overflow},
        {1, bytes_t(32767), overflow},
        {-40000, {0x01}, overflow},
        {40000, {}, overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lower " << c.lower << ", " << c.bytes.size() << " bytes");
        unique_safearray bytes = byte_array(c.lower, c.bytes);
        ASSERT_TRUE(bytes);
        const auto text = encode(bytes.get(), c.hr);
        if (text) {
            EXPECT_EQ(*text, expected_text(c.bytes));
            if (c.text) {
                EXPECT_EQ(*text, c.text);
            }
        }
        EXPECT_EQ(bytes.get()->cLocks, 0u);
        EXPECT_EQ(contents(bytes.get()), c.bytes);
    }
}

TEST(BytesToHexOnSafeArrays, RefusesArraysWithoutBoundsAsSubscriptOutOfRange) {
    encode(nullptr, subscript_out_of_range);

    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_UI1, 1, &raw), S_OK);
    unique_safearray descriptor = unique_safearray::attach(raw);  // no bounds, no storage
    encode(descriptor.get(), subscript_out_of_range);

    SAFEARRAYBOUND bound{4, 0};
    ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_UI1, 1, &raw), S_OK);
    unique_safearray bounds_only = unique_safearray::attach(raw);  // bounds, but no storage
    bounds_only.get()->rgsabound[0] = bound;
    encode(bounds_only.get(), subscript_out_of_range);
}

TEST(BytesToHexOnSafeArrays, RefusesOtherElementTypesAndDimensionsAsTypeMismatch) {
    SAFEARRAYBOUND one{2, 0};
    SAFEARRAYBOUND two[] = {{2, 0}, {2, 0}};
    unique_safearray shorts = unique_safearray::attach(SafeArrayCreate(VT_I2, 1, &one));
    unique_safearray variants = unique_safearray::attach(SafeArrayCreate(VT_VARIANT, 1, &one));
    unique_safearray signed_bytes = unique_safearray::attach(SafeArrayCreate(VT_I1, 1, &one));
    unique_safearray square = unique_safearray::attach(SafeArrayCreate(VT_UI1, 2, two));
    for (SAFEARRAY* a : {shorts.get(), variants.get(), signed_bytes.get(), square.get()}) {
        ASSERT_NE(a, nullptr);
        encode(a, type_mismatch);
    }
}

// Some libraries build arrays from a bare descriptor, with no element type
// recorded; one-byte elements are taken as bytes, anything wider is not.
TEST(BytesToHexOnSafeArrays, TakesOneByteElementsOfADescriptorWithoutAType) {
    for (const ULONG element_size : {1u, 2u}) {
        SCOPED_TRACE(element_size);
        SAFEARRAY* raw = nullptr;
        ASSERT_EQ(SafeArrayAllocDescriptor(1, &raw), S_OK);
        unique_safearray bytes = unique_safearray::attach(raw);
        raw->cbElements = element_size;
        raw->rgsabound[0] = {3, 7};
        ASSERT_EQ(SafeArrayAllocData(raw), S_OK);
        {
            safearray_lock lock(raw);
            std::memcpy(lock.data(), "\x01\xBC\x7F\x00\x00\x00", 3 * element_size);
        }
        const auto text = encode(raw, element_size == 1 ? S_OK : type_mismatch);
        if (text) {
            EXPECT_EQ(*text, L"01BC7F");
        }
    }
}

TEST(BytesToHexOnVariants, TakesByteArraysByValueAndByReference) {
    unique_safearray bytes = byte_array(3, {0xDE, 0xAD});
    SAFEARRAY* held = bytes.get();

    VARIANT by_value;
    V_VT(&by_value) = VT_ARRAY | VT_UI1;
    V_ARRAY(&by_value) = held;
    VARIANT by_reference;
    V_VT(&by_reference) = VT_BYREF | VT_ARRAY | VT_UI1;
    V_ARRAYREF(&by_reference) = &held;
    VARIANT behind_variant;
    V_VT(&behind_variant) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&behind_variant) = &by_reference;

    for (const VARIANT* v : {&by_value, &by_reference, &behind_variant}) {
        SCOPED_TRACE(V_VT(v));
        unique_bstr text;
        ASSERT_EQ(bytes_to_hex(*v, text), S_OK);
        EXPECT_EQ(text.view(), L"DEAD");
    }
    EXPECT_EQ(bytes.get()->cLocks, 0u);
}

TEST(BytesToHexOnVariants, RefusesAnythingButAByteArray) {
    SAFEARRAYBOUND bound{1, 0};
    unique_variant empty;
    unique_variant text;
    V_VT(text.addr()) = VT_BSTR;
    V_BSTR(text.addr()) = SysAllocString(L"00");
    unique_variant longs = unique_variant::of_array(SafeArrayCreate(VT_I4, 1, &bound), VT_I4);
    unique_variant number = unique_variant::of_i4(7);
    VARIANT null_array;
    V_VT(&null_array) = VT_ARRAY | VT_UI1;
    V_ARRAY(&null_array) = nullptr;

    const struct {
        const VARIANT* value;
        HRESULT hr;
    } cases[] = {
        {&empty.get(), type_mismatch},
        {&text.get(), type_mismatch},
        {&longs.get(), type_mismatch},
        {&number.get(), type_mismatch},
        {&null_array, subscript_out_of_range},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(V_VT(c.value));
        clear_error_info();
        unique_bstr out(L"previous");
        EXPECT_EQ(bytes_to_hex(*c.value, out), c.hr);
        EXPECT_EQ(error_description(), description_of(c.hr));
        EXPECT_EQ(out.view(), L"previous");
    }
}

bytes_t followed_by(bytes_t bytes, std::uint8_t last) {
    bytes.push_back(last);
    return bytes;
}

struct decode_case {
    std::wstring text;
    std::optional<bytes_t> bytes;  // nullopt: overflow
};

TEST(HexToBytesOnBstrs, MakesByteArraysIndexedFromZeroUpToTheTextLimit) {
    const decode_case cases[] = {
        {L"000AFF", bytes_t{0x00, 0x0A, 0xFF}},
        {L"000aff", bytes_t{0x00, 0x0A, 0xFF}},
        {L"ABC", bytes_t{0xAB, 0x0C}},
        {L"7", bytes_t{0x07}},
        {L"G1", bytes_t{0x00}},
        {L"1G", bytes_t{0x01}},
        {L"ZZ", bytes_t{0x00}},
        {L" 7", bytes_t{0x07}},
        {L"", bytes_t{}},
        {std::wstring(32766, L'9'), bytes_t(16383, 0x99)},
        {std::wstring(32767, L'9'), followed_by(bytes_t(16383, 0x99), 0x09)},
        {std::wstring(65534, L'e'), bytes_t(32767, 0xEE)},
        {std::wstring(65535, L'e'), std::nullopt},
        {std::wstring(100000, L'e'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.size() << " characters");
        unique_bstr text(c.text);
        unique_safearray previous = unique_safearray::bytes(1);
        SAFEARRAY* before = previous.get();
        clear_error_info();
        const HRESULT hr = hex_to_bytes(text.get(), previous);
        if (!c.bytes) {
            EXPECT_EQ(hr, overflow);
            EXPECT_EQ(error_description(), L"Overflow");
            EXPECT_EQ(previous.get(), before);
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        SAFEARRAY* a = previous.get();
        VARTYPE element = VT_EMPTY;
        ASSERT_EQ(SafeArrayGetVartype(a, &element), S_OK);
        EXPECT_EQ(element, VT_UI1);
        ASSERT_EQ(SafeArrayGetDim(a), 1u);
        LONG lower = -1;
        SafeArrayGetLBound(a, 1, &lower);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(contents(a), *c.bytes);
    }
}

TEST(HexToBytesOnBstrs, ReadsANullBstrAsTheEmptyText) {
    unique_safearray bytes;
    ASSERT_EQ(hex_to_bytes(nullptr, bytes), S_OK);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.get()->rgsabound[0].cElements, 0u);
    EXPECT_EQ(bytes.get()->rgsabound[0].lLbound, 0);
}

// Arrays of every size class and many lower bounds, out and back again.
TEST(TemplateTextOnComValues, RoundTripsRandomArrays) {
    std::mt19937 rng(99);
    for (std::size_t count : {0, 1, 7, 33, 1024, 16383, 16384, 32767}) {
        for (int trial = 0; trial < 3; ++trial) {
            // Any lower bound whose upper bound stays within -32,768..32,766.
            const LONG lowest = count == 0 ? -32767 : -32768;
            const LONG highest = 32767 - static_cast<LONG>(count);
            const LONG lower = trial == 0 ? 0 : lowest + static_cast<LONG>(rng() % (highest - lowest + 1));
            SCOPED_TRACE(testing::Message() << count << " bytes from " << lower);
            const bytes_t bytes = random_bytes(count, rng);
            unique_safearray array = byte_array(lower, bytes);
            unique_bstr text;
            ASSERT_EQ(bytes_to_hex(array.get(), text), S_OK);
            ASSERT_EQ(text.length(), 2 * count);
            EXPECT_EQ(text.view(), expected_text(bytes));
            unique_safearray back;
            ASSERT_EQ(hex_to_bytes(text.get(), back), S_OK);
            EXPECT_EQ(back.get()->rgsabound[0].lLbound, 0);
            EXPECT_EQ(contents(back.get()), bytes);
        }
    }
}

}  // namespace
}  // namespace tav
