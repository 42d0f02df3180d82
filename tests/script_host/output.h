#pragma once
// Lines to the host's standard output or error, in the console's code page
// (what a pipe reading cscript gets too).
#include <string_view>

namespace tav::script {

void write_line(std::wstring_view text, bool to_error = false) noexcept;

}  // namespace tav::script
