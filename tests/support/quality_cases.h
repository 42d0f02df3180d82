#pragma once
// The quality codes a reader reports with each sample, and the message each
// control's label shows for it; the codes with no message leave the label alone.
#include <windows.h>

#include <climits>
#include <string>

namespace tav::support {

struct quality_case {
    LONG code;
    const wchar_t* message;  // null: the code is ignored
};

inline constexpr quality_case quality_cases[] = {
    {1, L"No quality info"}, {2, L"Too light"},    {3, L"Too dark"},           {4, L"Too noisy"},
    {5, L"Low contrast"},    {6, L"Not enough features"}, {7, L"No central region"},
    {8, nullptr},            {-1, nullptr},        {LONG_MIN, nullptr},        {LONG_MAX, nullptr},
};

// A test name for the case: its code, "minus_" before a negative one.
inline std::string quality_case_name(LONG code) {
    return (code < 0 ? "minus_" : "") + std::to_string(code < 0 ? -static_cast<long long>(code) : code);
}

}  // namespace tav::support
