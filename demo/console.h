#pragma once
// Plain-words progress on standard output, one UTF-8 line at a time, flushed
// at once so that a script that pipes it sees each stage as it happens.
#include <windows.h>

#include <string>
#include <string_view>

namespace tav::demo {

void say(std::wstring_view line) noexcept;

// "0x800A005B: Object variable or With block variable not set", from the
// error information the failing call left, or from the system's messages.
std::wstring describe_failure(HRESULT hr);

}  // namespace tav::demo
