#include "tests/reliability/fuzz_arguments.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tav::reliability {
namespace {

constexpr VARTYPE scalar_types[] = {VT_EMPTY, VT_NULL,    VT_I2,  VT_I4,  VT_R4,  VT_R8,  VT_CY,   VT_DATE,
                                    VT_BSTR,  VT_DISPATCH, VT_ERROR, VT_BOOL, VT_UNKNOWN, VT_DECIMAL, VT_I1, VT_UI1,
                                    VT_UI2,   VT_UI4,     VT_I8,  VT_UI8, VT_INT, VT_UINT, VT_RECORD};
// Types no VARIANT may carry by value, or no automation VARIANT at all.
constexpr VARTYPE invalid_types[] = {VT_VARIANT,     VT_VOID,           VT_HRESULT,       VT_PTR,
                                     VT_SAFEARRAY,   VT_CARRAY,         VT_USERDEFINED,   VT_LPSTR,
                                     VT_LPWSTR,      VT_FILETIME,       VT_BLOB,          VT_STREAM,
                                     VT_STORAGE,     VT_STREAMED_OBJECT, VT_STORED_OBJECT, VT_BLOB_OBJECT,
                                     VT_CF,          VT_CLSID,          VT_VERSIONED_STREAM, VT_BSTR_BLOB,
                                     VT_VECTOR | VT_I4, VT_RESERVED | VT_I4, 15, 0x50, VT_ILLEGAL};
constexpr VARTYPE array_elements[] = {VT_UI1, VT_I4, VT_BSTR, VT_VARIANT, VT_R8, VT_DISPATCH, VT_UNKNOWN, VT_I2, VT_BOOL};
constexpr VARTYPE reference_types[] = {VT_I1,  VT_I2,   VT_I4,    VT_I8,      VT_UI1,   VT_UI2,  VT_UI4,
                                       VT_UI8, VT_INT,  VT_UINT,  VT_R4,      VT_R8,    VT_CY,   VT_DATE,
                                       VT_BSTR, VT_DISPATCH, VT_UNKNOWN, VT_ERROR, VT_BOOL, VT_VARIANT, VT_DECIMAL};

constexpr LONGLONG interesting_integers[] = {0, 1, 2, 3, 4, -1, 5, 7, 8, 127, 128, 255, 32767, -32768, 65535,
                                             0x7FFFFFFF, -0x7FFFFFFF - 1, 0xFFFFFFFFll, 0x7FFFFFFFFFFFFFFFll};

double interesting_double(random_source& random) {
    const double values[] = {0.0,
                             1.0,
                             2.0,
                             3.0,
                             2.5,
                             -1.0,
                             0.5,
                             1e308,
                             -1e308,
                             3.5e38,
                             1e-310,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             65536.0,
                             -0.0};
    if (random.chance(20)) return static_cast<double>(static_cast<int64_t>(random.next())) / 1e6;
    return random.one_of(values);
}

LONGLONG interesting_integer(random_source& random) {
    if (random.chance(25)) return static_cast<LONGLONG>(random.next());
    return random.one_of(interesting_integers);
}

unsigned char static_record[64];  // what records point at; the record information owns nothing

}  // namespace

fuzz_arguments::~fuzz_arguments() {
    for (VARIANT& v : values_) VariantClear(&v);
    for (VARIANT& cell : cells_) VariantClear(&cell);
}

VARTYPE fuzz_arguments::any_type() {
    const uint32_t r = random_.below(100);
    if (r < 55) return random_.one_of(scalar_types);
    if (r < 68) return static_cast<VARTYPE>(VT_ARRAY | random_.one_of(array_elements));
    if (r < 90) return static_cast<VARTYPE>(VT_BYREF | random_.one_of(reference_types));
    if (r < 93) return static_cast<VARTYPE>(VT_BYREF | VT_ARRAY | random_.one_of(array_elements));
    return random_.one_of(invalid_types);
}

VARIANT fuzz_arguments::any_value() {
    const VARTYPE vt = any_type();
    if (vt != VT_ILLEGAL && (vt & VT_BYREF)) return by_reference(static_cast<VARTYPE>(vt & ~VT_BYREF));
    return scalar(vt);
}

void fuzz_arguments::add_any() { values_.push_back(any_value()); }

void fuzz_arguments::add_for(const parameter_type& declared) {
    const uint32_t r = random_.below(100);
    VARTYPE vt = declared.vt;
    if (r < 40) {
        values_.push_back(declared.by_reference ? by_reference(vt) : scalar(vt));
    } else if (r < 65) {
        // A script's variable: VT_BYREF|VT_VARIANT around the type, or around
        // one that converts to it (a number as text, text as a number).
        const VARTYPE near_types[] = {vt, vt, VT_BSTR, VT_I4, VT_I2, VT_R8, VT_EMPTY, VT_BOOL};
        VARIANT& cell = cells_.emplace_back(scalar(random_.one_of(near_types)));
        VARIANT v;
        V_VT(&v) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&v) = &cell;
        values_.push_back(v);
    } else if (r < 85) {
        values_.push_back(scalar(vt));
    } else {
        add_any();
    }
}

VARIANT fuzz_arguments::scalar(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    if (vt & VT_ARRAY && vt != VT_ILLEGAL) {
        V_VT(&v) = vt;
        V_ARRAY(&v) = array(static_cast<VARTYPE>(vt & VT_TYPEMASK));
        return v;
    }
    switch (vt) {
        case VT_EMPTY: case VT_NULL: break;
        case VT_I1: V_I1(&v) = static_cast<CHAR>(interesting_integer(random_)); break;
        case VT_UI1: V_UI1(&v) = static_cast<BYTE>(interesting_integer(random_)); break;
        case VT_I2: V_I2(&v) = static_cast<SHORT>(interesting_integer(random_)); break;
        case VT_UI2: V_UI2(&v) = static_cast<USHORT>(interesting_integer(random_)); break;
        case VT_I4: case VT_INT: V_I4(&v) = static_cast<LONG>(interesting_integer(random_)); break;
        case VT_UI4: case VT_UINT: V_UI4(&v) = static_cast<ULONG>(interesting_integer(random_)); break;
        case VT_I8: V_I8(&v) = interesting_integer(random_); break;
        case VT_UI8: V_UI8(&v) = static_cast<ULONGLONG>(interesting_integer(random_)); break;
        case VT_R4: V_R4(&v) = static_cast<float>(interesting_double(random_)); break;
        case VT_R8: case VT_DATE: V_R8(&v) = interesting_double(random_); break;
        case VT_CY: V_CY(&v).int64 = interesting_integer(random_); break;
        case VT_BOOL: V_BOOL(&v) = random_.chance(80) ? (random_.chance(50) ? VARIANT_TRUE : VARIANT_FALSE)
                                                     : static_cast<VARIANT_BOOL>(random_.next());
            break;
        case VT_ERROR: V_ERROR(&v) = random_.chance(60) ? DISP_E_PARAMNOTFOUND : static_cast<SCODE>(random_.next());
            break;
        case VT_BSTR: V_BSTR(&v) = string(); break;
        case VT_DISPATCH: V_DISPATCH(&v) = dispatch(); break;
        case VT_UNKNOWN: {
            const uint32_t r = random_.below(3);
            IUnknown* unknown = r == 0 ? nullptr : r == 1 ? world_.unknown.get() : static_cast<IUnknown*>(dispatch());
            if (unknown && r == 1) unknown->AddRef();
            V_UNKNOWN(&v) = unknown;
            break;
        }
        case VT_DECIMAL: {
            DECIMAL d{};
            d.scale = static_cast<BYTE>(random_.chance(90) ? random_.below(29) : random_.next());
            d.sign = random_.chance(50) ? 0 : random_.chance(90) ? DECIMAL_NEG : static_cast<BYTE>(random_.next());
            d.Hi32 = random_.chance(50) ? 0 : static_cast<ULONG>(random_.next());
            d.Lo64 = static_cast<ULONGLONG>(interesting_integer(random_));
            V_DECIMAL(&v) = d;
            break;
        }
        case VT_RECORD:
            V_RECORD(&v) = static_record;
            V_RECORDINFO(&v) = world_.record.copy().detach();
            break;
        default:
            break;  // an invalid type: the value stays zero
    }
    V_VT(&v) = vt;
    return v;
}

VARIANT fuzz_arguments::by_reference(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = static_cast<VARTYPE>(VT_BYREF | vt);
    if (random_.chance(3)) {
        V_BYREF(&v) = nullptr;  // a caller that passes a null reference
        return v;
    }
    if (vt == VT_DECIMAL) {
        DECIMAL& d = decimals_.emplace_back();
        VARIANT value = scalar(VT_DECIMAL);
        d = V_DECIMAL(&value);
        V_DECIMALREF(&v) = &d;
        return v;
    }
    if (vt == VT_VARIANT) {
        // Now and then a chain: a reference to a reference.
        VARIANT& cell = cells_.emplace_back(random_.chance(10) ? by_reference(random_.one_of(reference_types))
                                                                : scalar(random_.one_of(scalar_types)));
        V_VARIANTREF(&v) = &cell;
        return v;
    }
    VARIANT& cell = cells_.emplace_back(scalar(vt));
    V_BYREF(&v) = vt & VT_ARRAY ? static_cast<void*>(&V_ARRAY(&cell)) : static_cast<void*>(&V_UI1(&cell));
    return v;
}

IDispatch* fuzz_arguments::dispatch() {
    if (world_.dispatches.empty() || random_.chance(20)) return nullptr;
    return world_.dispatches[random_.below(static_cast<uint32_t>(world_.dispatches.size()))].copy().detach();
}

BSTR fuzz_arguments::string() {
    static constexpr wchar_t alphabet[] = L"0123456789ABCDEFabcdef XYZ\t\x00e9\x6f22\xd800\xffff";
    const uint32_t r = random_.below(100);
    if (r < 8) return nullptr;
    if (r < 20) return SysAllocStringLen(L"", 0);
    if (r < 45 && !world_.template_texts.empty()) {
        std::wstring text = world_.template_texts[random_.below(static_cast<uint32_t>(world_.template_texts.size()))];
        if (random_.chance(20) && !text.empty()) text.resize(random_.below(static_cast<uint32_t>(text.size())));
        if (random_.chance(10))
            for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
        return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    size_t length;
    if (r < 75)
        length = 1 + random_.below(40);
    else if (r < 93)
        length = 41 + random_.below(5000);
    else if (r < 98) {
        constexpr size_t boundaries[] = {32766, 32767, 32768, 65534, 65535, 65536};
        length = random_.one_of(boundaries);
    } else
        length = 100000;
    if (length < 40 && random_.chance(5)) {
        // An odd number of bytes: a string of half a character more.
        const char bytes[] = "A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D6E7F8A9B0";
        return SysAllocStringByteLen(bytes, static_cast<UINT>(length | 1));
    }
    BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!s) return nullptr;
    const bool hex_only = random_.chance(70);
    const uint64_t pattern = random_.next();
    for (size_t i = 0; i < length; ++i) {
        const uint32_t pick = i < 64 ? random_.below(hex_only ? 16 : sizeof(alphabet) / sizeof(wchar_t))
                                     : static_cast<uint32_t>((pattern >> (i % 60)) & 15);
        s[i] = alphabet[pick];
    }
    return s;
}

SAFEARRAY* fuzz_arguments::array(VARTYPE element) {
    if (random_.chance(5)) return nullptr;
    const std::vector<BYTE>* bytes = nullptr;
    if (element == VT_UI1 && !world_.template_bytes.empty() && random_.chance(40))
        bytes = &world_.template_bytes[random_.below(static_cast<uint32_t>(world_.template_bytes.size()))];
    SAFEARRAYBOUND bounds[2];
    const UINT dimensions = random_.chance(90) ? 1 : 2;
    for (UINT d = 0; d < dimensions; ++d) {
        bounds[d].cElements = bytes ? static_cast<ULONG>(bytes->size())
                                    : (random_.chance(5) ? 5000 : random_.below(65));
        bounds[d].lLbound = random_.chance(80) ? 0 : static_cast<LONG>(random_.below(9)) - 3;
    }
    SAFEARRAY* a = SafeArrayCreate(element, dimensions, bounds);
    if (!a) return nullptr;
    ULONG total = bounds[0].cElements * (dimensions == 2 ? bounds[1].cElements : 1);
    if (element == VT_BSTR || element == VT_VARIANT || element == VT_DISPATCH || element == VT_UNKNOWN) {
        total = std::min<ULONG>(total, 64);  // the rest stay empty
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(a, &data))) return a;
        for (ULONG i = 0; i < total; ++i) {
            if (element == VT_BSTR)
                static_cast<BSTR*>(data)[i] = random_.chance(50) ? string() : nullptr;
            else if (element == VT_VARIANT)
                static_cast<VARIANT*>(data)[i] = scalar(random_.one_of(scalar_types));
            else if (element == VT_DISPATCH)
                static_cast<IDispatch**>(data)[i] = dispatch();
            else
                static_cast<IUnknown**>(data)[i] = dispatch();
        }
        SafeArrayUnaccessData(a);
        return a;
    }
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(a, &data))) {
        const size_t size = static_cast<size_t>(total) * SafeArrayGetElemsize(a);
        if (bytes)
            std::memcpy(data, bytes->data(), std::min(size, bytes->size()));
        else
            for (size_t i = 0; i < size; ++i) static_cast<BYTE*>(data)[i] = static_cast<BYTE>(random_.next());
        SafeArrayUnaccessData(a);
    }
    return a;
}

std::string fuzz_arguments::describe() const {
    std::string text;
    for (const VARIANT& v : values_) {
        char part[48];
        if (V_VT(&v) == VT_BSTR)
            std::snprintf(part, sizeof(part), " BSTR[%u]", V_BSTR(&v) ? SysStringLen(V_BSTR(&v)) : 0u);
        else if (V_VT(&v) == (VT_BYREF | VT_BSTR) && V_BSTRREF(&v))
            std::snprintf(part, sizeof(part), " BSTR*[%u]", *V_BSTRREF(&v) ? SysStringLen(*V_BSTRREF(&v)) : 0u);
        else if (V_VT(&v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&v))
            std::snprintf(part, sizeof(part), " VARIANT*->0x%04X", V_VT(V_VARIANTREF(&v)));
        else
            std::snprintf(part, sizeof(part), " 0x%04X", V_VT(&v));
        text += part;
    }
    return text;
}

}  // namespace tav::reliability
