#include "simulator/log_text.h"

#include <charconv>
#include <type_traits>

namespace tav::sim {
namespace {

const wchar_t* type_name(VARTYPE type) noexcept {
    switch (type) {
        case VT_EMPTY: return L"VT_EMPTY";
        case VT_NULL: return L"VT_NULL";
        case VT_I1: return L"VT_I1";
        case VT_I2: return L"VT_I2";
        case VT_I4: return L"VT_I4";
        case VT_I8: return L"VT_I8";
        case VT_INT: return L"VT_INT";
        case VT_UI1: return L"VT_UI1";
        case VT_UI2: return L"VT_UI2";
        case VT_UI4: return L"VT_UI4";
        case VT_UI8: return L"VT_UI8";
        case VT_UINT: return L"VT_UINT";
        case VT_R4: return L"VT_R4";
        case VT_R8: return L"VT_R8";
        case VT_CY: return L"VT_CY";
        case VT_DATE: return L"VT_DATE";
        case VT_BSTR: return L"VT_BSTR";
        case VT_DISPATCH: return L"VT_DISPATCH";
        case VT_ERROR: return L"VT_ERROR";
        case VT_BOOL: return L"VT_BOOL";
        case VT_VARIANT: return L"VT_VARIANT";
        case VT_UNKNOWN: return L"VT_UNKNOWN";
        case VT_DECIMAL: return L"VT_DECIMAL";
        default: return nullptr;
    }
}

std::wstring type_text(VARTYPE type) {
    std::wstring text;
    if (type & VT_BYREF) text += L"VT_BYREF|";
    if (type & VT_ARRAY) text += L"VT_ARRAY|";
    const VARTYPE base = type & VT_TYPEMASK;
    if (const wchar_t* name = type_name(base)) return text + name;
    wchar_t number[16];
    wsprintfW(number, L"VT_%u", static_cast<unsigned>(base));
    return text + number;
}

template <class Number>
std::wstring number_text(Number value) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if constexpr (std::is_floating_point_v<Number>) {
        // Plain digits where they stay short (1000000, 151.25), exponents beyond.
        const Number size = value < 0 ? -value : value;
        if (size == 0 || (size >= Number(1e-6) && size < Number(1e15)))
            result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    }
    return std::wstring(buffer, result.ptr);
}

std::wstring hex_text(unsigned value) {
    wchar_t buffer[16];
    wsprintfW(buffer, L"0x%08X", value);
    return buffer;
}

ULONG element_count(const SAFEARRAY* array) noexcept {
    if (!array) return 0;
    ULONG count = 1;
    for (USHORT d = 0; d < array->cDims; ++d) count *= array->rgsabound[d].cElements;
    return count;
}

std::wstring value_text(const VARIANT& v) {
    const VARTYPE type = V_VT(&v);
    if (type & VT_ARRAY) {
        const SAFEARRAY* array = (type & VT_BYREF) ? (V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr) : V_ARRAY(&v);
        return number_text(element_count(array));
    }
    switch (type) {
        case VT_I1: return number_text(static_cast<int>(V_I1(&v)));
        case VT_I2: return number_text(V_I2(&v));
        case VT_I4: return number_text(V_I4(&v));
        case VT_I8: return number_text(V_I8(&v));
        case VT_INT: return number_text(V_INT(&v));
        case VT_UI1: return number_text(static_cast<unsigned>(V_UI1(&v)));
        case VT_UI2: return number_text(V_UI2(&v));
        case VT_UI4: return number_text(V_UI4(&v));
        case VT_UI8: return number_text(V_UI8(&v));
        case VT_UINT: return number_text(V_UINT(&v));
        case VT_R4: return number_text(V_R4(&v));
        case VT_R8: return number_text(V_R8(&v));
        case VT_DATE: return number_text(V_DATE(&v));
        case VT_BOOL: return number_text(V_BOOL(&v));
        case VT_ERROR: return hex_text(static_cast<unsigned>(V_ERROR(&v)));
        case VT_BSTR: return V_BSTR(&v) ? std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : std::wstring();
        case VT_DISPATCH: return V_DISPATCH(&v) ? L"object" : L"null";
        case VT_UNKNOWN: return V_UNKNOWN(&v) ? L"object" : L"null";
        case VT_BYREF | VT_VARIANT: return V_VARIANTREF(&v) ? describe(*V_VARIANTREF(&v)) : L"null";
        case VT_BYREF | VT_I4: return V_I4REF(&v) ? number_text(*V_I4REF(&v)) : L"null";
        case VT_BYREF | VT_I2: return V_I2REF(&v) ? number_text(*V_I2REF(&v)) : L"null";
        case VT_BYREF | VT_R4: return V_R4REF(&v) ? number_text(*V_R4REF(&v)) : L"null";
        case VT_BYREF | VT_R8: return V_R8REF(&v) ? number_text(*V_R8REF(&v)) : L"null";
        default: return L"?";
    }
}

}  // namespace

std::wstring describe(const VARIANT& value) {
    const VARTYPE type = V_VT(&value);
    if (type == VT_EMPTY || type == VT_NULL) return type_text(type);
    return type_text(type) + L":" + value_text(value);
}

std::wstring describe(const GUID& id) {
    wchar_t text[40] = {};
    StringFromGUID2(id, text, 40);
    return text;
}

}  // namespace tav::sim
