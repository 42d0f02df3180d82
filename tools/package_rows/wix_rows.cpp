#include "tools/package_rows/wix_rows.h"

#include <windows.h>

#include <set>
#include <utility>

namespace tav::tools {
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

[[noreturn]] void refuse(const registry_entry& entry, std::wstring_view why) {
    throw row_error{L"the entry " + entry.key + (entry.name.empty() ? L"" : L" \"" + entry.name + L"\"") + L" " +
                    std::wstring(why)};
}

// Installer text is formatted: brackets are references, a leading # makes a
// number or binary data, and so on. Only the given references may appear.
void check_value(const registry_entry& entry, std::span<const std::wstring> references) {
    std::wstring rest = *entry.value;
    if (rest.empty()) refuse(entry, L"has an empty value, which a package row cannot hold");
    if (rest.front() == L'#') refuse(entry, L"has a value starting with #, which an installer reads as a number");
    for (const std::wstring& reference : references) {
        for (std::size_t at; (at = rest.find(reference)) != std::wstring::npos;) rest.erase(at, reference.size());
    }
    if (rest.find_first_of(L"[]") != std::wstring::npos) {
        refuse(entry, L"has a value with brackets, which an installer reads as a reference: " + *entry.value);
    }
}

void check(const registry_entry& entry, std::span<const std::wstring> references) {
    if (entry.key.empty() || entry.key.front() == L'\\' || entry.key.back() == L'\\') {
        refuse(entry, L"has no key name of its own");
    }
    if (entry.key.size() + std::wstring_view(L"Software\\Classes\\").size() > longest_key) {
        refuse(entry, L"has a key longer than a package row holds");
    }
    if (!entry.value) {
        if (!entry.name.empty()) refuse(entry, L"names a value but gives it none");
        return;
    }
    if (entry.name == L"+" || entry.name == L"-" || entry.name == L"*") {
        refuse(entry, L"has a name that an installer reads as a key action");
    }
    check_value(entry, references);
}

}  // namespace

std::string wix_registry_rows(std::span<const registry_entry> entries, std::span<const std::wstring> references,
                              std::wstring_view id_prefix) {
    std::set<std::pair<std::wstring, std::wstring>> seen;
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Written by the build; do not edit. -->\n<Include>\n";
    int number = 0;
    for (const registry_entry& entry : entries) {
        check(entry, references);
        // Key names are case-insensitive; two entries for one value would be two rows for it.
        std::wstring key = entry.key, name = entry.value ? entry.name : L"*";
        CharUpperW(key.data());
        CharUpperW(name.data());
        if (!seen.emplace(key, name).second) refuse(entry, L"is listed twice");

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

}  // namespace tav::tools
