#include "framework/registry_key.h"

#include "framework/error.h"

namespace tav {
namespace {

[[noreturn]] void fail(LSTATUS status, std::wstring_view what, std::wstring_view path) {
    std::wstring text(what);
    text += L" ";
    text += path;
    throw hresult_error{raise(HRESULT_FROM_WIN32(static_cast<DWORD>(status)), text)};
}

}  // namespace

registry_key registry_key::create(HKEY parent, std::wstring_view path, REGSAM view) {
    const std::wstring p(path);
    HKEY key = nullptr;
    const LSTATUS status =
        RegCreateKeyExW(parent, p.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE | view, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) fail(status, L"Cannot create the registry key", path);
    return registry_key(key);
}

registry_key registry_key::open_with(HKEY parent, std::wstring_view path, REGSAM access) {
    const std::wstring p(path);
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(parent, p.c_str(), 0, access, &key);
    if (status == ERROR_FILE_NOT_FOUND) return registry_key();
    if (status != ERROR_SUCCESS) fail(status, L"Cannot open the registry key", path);
    return registry_key(key);
}

registry_key registry_key::open(HKEY parent, std::wstring_view path, REGSAM view) {
    return open_with(parent, path, KEY_READ | view);
}

void registry_key::delete_tree(HKEY parent, std::wstring_view path, REGSAM view) {
    LSTATUS status = ERROR_SUCCESS;
    {
        const registry_key key = open_with(parent, path, KEY_ALL_ACCESS | view);
        if (!key) return;
        status = RegDeleteTreeW(key.get(), nullptr);  // what is under it
    }
    const std::wstring p(path);
    if (status == ERROR_SUCCESS) status = RegDeleteKeyExW(parent, p.c_str(), view, 0);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) fail(status, L"Cannot delete the registry key", path);
}

void registry_key::delete_if_empty(HKEY parent, std::wstring_view path, REGSAM view) {
    {
        const registry_key key = open(parent, path, view);
        if (!key) return;
        DWORD subkeys = 0, values = 0;
        const LSTATUS status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                                &values, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) fail(status, L"Cannot read the registry key", path);
        if (subkeys || values) return;
    }
    const std::wstring p(path);
    const LSTATUS status = RegDeleteKeyExW(parent, p.c_str(), view, 0);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        fail(status, L"Cannot delete the registry key", path);
}

void registry_key::set(std::wstring_view name, std::wstring_view value) const {
    const std::wstring n(name), v(value);
    const auto bytes = static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t));
    const LSTATUS status =
        RegSetValueExW(key_.get(), n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), bytes);
    if (status != ERROR_SUCCESS) fail(status, L"Cannot write the registry value", name);
}

std::optional<std::wstring> registry_key::get(std::wstring_view name) const {
    const std::wstring n(name);
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    value.resize(bytes / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return value;
}

std::vector<std::wstring> registry_key::subkey_names() const {
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];  // the longest key name the registry allows, and its null
        DWORD length = 256;
        const LSTATUS status = RegEnumKeyExW(key_.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return names;
        if (status != ERROR_SUCCESS) fail(status, L"Cannot list the subkeys of a registry key", L"");
        names.emplace_back(name, length);
    }
}

}  // namespace tav
