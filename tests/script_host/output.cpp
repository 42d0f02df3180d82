#include "tests/script_host/output.h"

#include <windows.h>

#include <string>

namespace tav::script {

void write_line(std::wstring_view text, bool to_error) noexcept {
    try {
        std::wstring line(text);
        line += L"\r\n";
        const UINT code_page = GetConsoleOutputCP() ? GetConsoleOutputCP() : CP_OEMCP;
        const int size = WideCharToMultiByte(code_page, 0, line.data(), static_cast<int>(line.size()), nullptr, 0,
                                             nullptr, nullptr);
        if (size <= 0) return;
        std::string bytes(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(code_page, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size, nullptr,
                            nullptr);
        DWORD written = 0;
        WriteFile(GetStdHandle(to_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), bytes.data(),
                  static_cast<DWORD>(bytes.size()), &written, nullptr);
    } catch (...) {
    }
}

}  // namespace tav::script
