#include "simulator/script_token.h"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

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

}  // namespace

bool read_script_token(std::wstring_view token, std::vector<script_step>& steps) {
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

}  // namespace tav::sim
