#pragma once
// The report's lines on standard output: the console's own text when it is a
// console, UTF-8 when it is a file or a pipe.
#include <string_view>

namespace tav::check {

void say(std::wstring_view line);

}  // namespace tav::check
