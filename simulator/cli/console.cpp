#include "simulator/cli/console.h"

#include "simulator/text_file.h"

#include <windows.h>

namespace tav::sim::cli {
namespace {

void write_to(DWORD which, std::wstring_view text) {
    const HANDLE out = GetStdHandle(which);
    if (!out || out == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = utf8_of(text);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void print(std::wstring_view text) { write_to(STD_OUTPUT_HANDLE, text); }
void print_error(std::wstring_view text) { write_to(STD_ERROR_HANDLE, text); }

}  // namespace tav::sim::cli
