#include "simulator/text_file.h"

#include "simulator/com/unique_handle.h"

namespace tav::sim {
namespace {

void close_file(HANDLE file) { CloseHandle(file); }
using file_handle = unique_handle<HANDLE, close_file>;

file_handle opened(HANDLE h) { return file_handle(h == INVALID_HANDLE_VALUE ? nullptr : h); }

}  // namespace

file_bytes read_whole_file(const std::wstring& path) {
    const file_handle file = opened(CreateFileW(path.c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {file_bytes::outcome::absent, {}};
        return {file_bytes::outcome::failed, {}, error};
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return {file_bytes::outcome::failed, {}, GetLastError()};
    if (size.QuadPart > static_cast<LONGLONG>(largest_text_file)) return {file_bytes::outcome::too_large, {}};
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        return {file_bytes::outcome::failed, {}, GetLastError()};
    bytes.resize(got);
    return {file_bytes::outcome::read, std::move(bytes)};
}

DWORD write_whole_file(const std::wstring& path, std::string_view bytes) {
    const file_handle file = opened(
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return GetLastError();
    return written == bytes.size() ? 0 : ERROR_WRITE_FAULT;
}

bool decode_text(std::string_view bytes, std::wstring& text, std::wstring& problem) {
    if (bytes.starts_with("\xFF\xFE")) {
        if (bytes.size() % 2) {
            problem = L"the file is UTF-16 text with an odd number of bytes";
            return false;
        }
        text.assign(bytes.size() / 2 - 1, L'\0');
        for (size_t i = 2; i < bytes.size(); i += 2)
            text[i / 2 - 1] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
        return true;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (bytes.empty()) {
        text.clear();
        return true;
    }
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
    if (n <= 0) {
        problem = L"the file is not UTF-8 text (write it as UTF-8, or with tavsim play)";
        return false;
    }
    text.assign(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return true;
}

std::string utf8_of(std::wstring_view text) {
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                            nullptr);
    return bytes;
}

std::wstring system_message(DWORD error) {
    std::wstring text = L"error " + std::to_wstring(error);
    wchar_t* message = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (n && message) {
        std::wstring said(message, n);
        while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' ')) said.pop_back();
        text += L": " + said;
    }
    if (message) LocalFree(message);
    return text;
}

}  // namespace tav::sim
