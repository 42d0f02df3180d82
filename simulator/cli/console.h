#pragma once
// What tavsim.exe prints: wide text to a console, UTF-8 to a file or pipe.
#include <string_view>

namespace tav::sim::cli {

void print(std::wstring_view text);        // standard output
void print_error(std::wstring_view text);  // standard error

}  // namespace tav::sim::cli
