#pragma once
// Where a COM registration can live: the machine's classes or the user's, each
// in the 32-bit or the 64-bit registry view. A 32-bit Windows has the 32-bit
// view alone.
#include <windows.h>

#include "framework/registry_key.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav::check {

enum class scope { machine, user };
enum class bits { b32, b64 };

struct place {
    check::scope scope;
    check::bits bits;
};

// "machine, 32-bit view"
std::wstring describe(place p);
std::wstring_view describe(bits b);  // "32-bit"

// The places this Windows has, the machine's first.
std::vector<place> places_of_this_windows(bool windows_64bit);

// <classes of p>\path, open for reading; empty when it does not exist.
registry_key open_classes(place p, std::wstring_view path);

// A string value (REG_SZ, or REG_EXPAND_SZ with its variables expanded);
// nothing when it is absent or of another type. The empty name is the
// default value.
std::optional<std::wstring> text_value(const registry_key& key, std::wstring_view name = {});

}  // namespace tav::check
