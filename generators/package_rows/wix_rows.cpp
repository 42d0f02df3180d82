#include "generators/package_rows/wix_rows.h"

#include <windows.h>

#include <optional>
#include <set>
#include <utility>

namespace tav::generators {
namespace {

// The Registry table's Key column holds at most this many characters.
constexpr std::size_t longest_key = 255;

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string xml_attribute(std::wstring_view text) {
    std::string out;
    for (const char c : utf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Why a package row could not carry the entry faithfully, or nothing.
// Installer text is formatted: brackets are references, a leading # makes a
// number or binary data, and so on. Only the given references may appear.
std::optional<std::wstring> value_problem(const std::wstring& value, std::span<const std::wstring> references) {
    if (value.empty()) return L"has an empty value, which a package row cannot hold";
    if (value.front() == L'#') return L"has a value starting with #, which an installer reads as a number";
    std::wstring rest = value;
    for (const std::wstring& reference : references) {
        for (std::size_t at = rest.find(reference); at != std::wstring::npos; at = rest.find(reference)) {
            rest.erase(at, reference.size());
        }
    }
    if (rest.find_first_of(L"[]") != std::wstring::npos) {
        return L"has a value with brackets, which an installer reads as a reference: " + value;
    }
    return std::nullopt;
}

std::optional<std::wstring> problem(const registry_entry& entry, std::span<const std::wstring> references) {
    if (entry.key.empty() || entry.key.front() == L'\\' || entry.key.back() == L'\\') {
        return L"has no key name of its own";
    }
    if (entry.key.size() + std::wstring_view(L"Software\\Classes\\").size() > longest_key) {
        return L"has a key longer than a package row holds";
    }
    if (!entry.value) {
        if (!entry.name.empty()) return L"names a value but gives it none";
        return std::nullopt;
    }
    if (entry.name == L"+" || entry.name == L"-" || entry.name == L"*") {
        return L"has a name that an installer reads as a key action";
    }
    return value_problem(*entry.value, references);
}

row_error refusal(const registry_entry& entry, std::wstring_view why) {
    return row_error{L"the entry " + entry.key + (entry.name.empty() ? L"" : L" \"" + entry.name + L"\"") + L" " +
                     std::wstring(why)};
}

}  // namespace

std::string wix_registry_rows(std::span<const registry_entry> entries, std::span<const std::wstring> references,
                              std::wstring_view id_prefix) {
    std::set<std::pair<std::wstring, std::wstring>> seen;
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Written by the build; do not edit. -->\n<Include>\n";
    int number = 0;
    for (const registry_entry& entry : entries) {
        if (const auto why = problem(entry, references)) throw refusal(entry, *why);
        // Key names are case-insensitive; two entries for one value would be two rows for it.
        std::wstring key = entry.key, name = entry.value ? entry.name : L"*";
        CharUpperW(key.data());
        CharUpperW(name.data());
        if (!seen.emplace(key, name).second) throw refusal(entry, L"is listed twice");

        out += "  <RegistryValue Id=\"" + xml_attribute(id_prefix) + std::to_string(++number) +
               "\" Root=\"HKMU\" Key=\"Software\\Classes\\" + xml_attribute(entry.key) + "\"";
        if (!entry.value) {
            // A key with no values: made on install, removed with the component.
            out += " Name=\"*\" Type=\"string\" Value=\"\"/>\n";
            continue;
        }
        if (!entry.name.empty()) out += " Name=\"" + xml_attribute(entry.name) + "\"";
        out += " Type=\"string\" Value=\"" + xml_attribute(*entry.value) + "\"/>\n";
    }
    return out + "</Include>\n";
}

}  // namespace tav::generators
