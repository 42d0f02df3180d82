#include "demo/options.h"

#include <cwchar>
#include <string_view>

namespace tav::demo {
namespace {

bool whole_number(const wchar_t* text, long low, long high, long& out) {
    wchar_t* end = nullptr;
    const long value = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0' || value < low || value > high) return false;
    out = value;
    return true;
}

bool number(const wchar_t* text, double& out) {
    wchar_t* end = nullptr;
    const double value = std::wcstod(text, &end);
    if (end == text || *end != L'\0') return false;
    out = value;
    return true;
}

}  // namespace

bool parse_options(int argc, wchar_t** argv, options& out, std::wstring& message) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view name = argv[i];
        const wchar_t* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            message = L"missing value after " + std::wstring(name);
            return false;
        }
        bool understood = false;
        if (name == L"--out") {
            out.out = value;
            understood = !out.out.empty();
        } else if (name == L"--pause") {
            understood = whole_number(value, 0, 60000, out.pause_ms);
        } else if (name == L"--timeout") {
            understood = whole_number(value, 1, 3600, out.timeout_s);
        } else if (name == L"--level") {
            understood = number(value, out.level);
        }
        if (!understood) {
            message = L"cannot use " + std::wstring(name) + L" " + value;
            return false;
        }
        ++i;
    }
    return true;
}

}  // namespace tav::demo
