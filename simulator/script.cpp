#include "simulator/script.h"

#include "simulator/failure.h"

#include <charconv>
#include <optional>
#include <string>

namespace tav::sim {
namespace {

std::optional<long> number(std::wstring_view text) {
    if (text.empty() || text.size() > 11) return std::nullopt;
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 0x7F) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    long value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (error != std::errc() || end != narrow.data() + narrow.size()) return std::nullopt;
    return value;
}

bool read_token(std::wstring_view token, std::vector<script_step>& steps) {
    using kind = script_step::kind;
    if (token == L"sample") {
        steps.push_back({kind::sample, 0});
        return true;
    }
    if (token.starts_with(L"q")) {
        const auto code = number(token.substr(1));
        if (!code) return false;
        steps.push_back({kind::sample, *code});
        steps.push_back({kind::quality, *code});
        return true;
    }
    for (const auto& [prefix, what] : {std::pair{std::wstring_view(L"done:"), kind::done},
                                       std::pair{std::wstring_view(L"error:"), kind::error}}) {
        if (!token.starts_with(prefix)) continue;
        const auto value = number(token.substr(prefix.size()));
        if (!value) return false;
        steps.push_back({what, *value});
        return true;
    }
    return false;
}

}  // namespace

HRESULT parse_script(std::wstring_view text, std::vector<script_step>& out) noexcept {
    try {
        std::vector<script_step> steps;
        size_t at = 0;
        while (at < text.size()) {
            const size_t begin = text.find_first_not_of(L" \t\r\n", at);
            if (begin == std::wstring_view::npos) break;
            size_t end = text.find_first_of(L" \t\r\n", begin);
            if (end == std::wstring_view::npos) end = text.size();
            const std::wstring_view token = text.substr(begin, end - begin);
            if (!read_token(token, steps))
                return fail(E_INVALIDARG, L"AutoPlay cannot read \"" + std::wstring(token) + L"\"");
            at = end;
        }
        out = std::move(steps);
        return S_OK;
    } catch (...) {
        return fail(E_OUTOFMEMORY, L"Out of memory");
    }
}

}  // namespace tav::sim
