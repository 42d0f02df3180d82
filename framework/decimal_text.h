#pragma once
// An integer in decimal as the registry and the message boxes show it
// ("-12", "0", "131473"): what std::to_wstring gives, without the C library's
// formatted printing, which std::to_wstring would bring into the module.
#include <iterator>
#include <string>

namespace tav {

inline std::wstring decimal_text(long long value) {
    wchar_t digits[20];  // 2^63 has 19 digits, and the sign
    wchar_t* first = digits + std::size(digits);
    // The magnitude in unsigned arithmetic: -value overflows for the smallest value.
    unsigned long long rest = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
    do {
        *--first = static_cast<wchar_t>(L'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) *--first = L'-';
    return std::wstring(first, digits + std::size(digits));
}

}  // namespace tav
