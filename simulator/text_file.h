#pragma once
// Small text files read and written whole: the description and the state.
#include <windows.h>

#include <string>
#include <string_view>

namespace tav::sim {

// Larger files are not read: neither the description nor the state comes near.
inline constexpr size_t largest_text_file = 64 * 1024;

struct file_bytes {
    enum class outcome { read, absent, failed, too_large } what;
    std::string bytes;
    DWORD error = 0;  // when failed
};

// Read with every kind of sharing, so that no writer has to wait for it.
file_bytes read_whole_file(const std::wstring& path);

// The whole file replaced by `bytes`; a Win32 error code, or 0.
DWORD write_whole_file(const std::wstring& path, std::string_view bytes);

// UTF-8 (a byte order mark skipped), or UTF-16LE after its byte order mark.
// False with what is wrong when it is neither.
bool decode_text(std::string_view bytes, std::wstring& text, std::wstring& problem);
std::string utf8_of(std::wstring_view text);

// "error 5: Access is denied."
std::wstring system_message(DWORD error);

}  // namespace tav::sim
