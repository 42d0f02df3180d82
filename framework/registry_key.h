#pragma once
// Owner of one open registry key, and the few registry operations that
// registration needs. Failures throw hresult_error with error information set.
#include <windows.h>

#include "framework/unique_handle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

class registry_key {
public:
    registry_key() noexcept = default;

    // parent\path, created where missing, open for writing. view is 0 or
    // KEY_WOW64_32KEY / KEY_WOW64_64KEY.
    static registry_key create(HKEY parent, std::wstring_view path, REGSAM view = 0);
    // parent\path open for reading; an empty owner when the key does not exist.
    static registry_key open(HKEY parent, std::wstring_view path, REGSAM view = 0);

    HKEY get() const noexcept { return key_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(key_); }

    // Deletes parent\path with all its values and subkeys; an absent key is no error.
    static void delete_tree(HKEY parent, std::wstring_view path, REGSAM view = 0);
    // Deletes parent\path when it holds neither subkeys nor values.
    static void delete_if_empty(HKEY parent, std::wstring_view path, REGSAM view = 0);

    // A REG_SZ value; the empty name is the key's default value.
    void set(std::wstring_view name, std::wstring_view value) const;
    // A REG_SZ value, or nothing when it is absent or of another type.
    std::optional<std::wstring> get(std::wstring_view name) const;
    // The names of the key's direct subkeys (the key needs KEY_READ).
    std::vector<std::wstring> subkey_names() const;

private:
    explicit registry_key(HKEY key) noexcept : key_(key) {}
    static registry_key open_with(HKEY parent, std::wstring_view path, REGSAM access);
    unique_handle<closed_by<HKEY, RegCloseKey>> key_;
};

}  // namespace tav
