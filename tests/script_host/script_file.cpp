#include "tests/script_host/script_file.h"

#include <string>

namespace tav::script {

HRESULT read_script(const std::wstring& path, std::wstring& text) noexcept {
    try {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        std::string bytes;
        char chunk[65536];
        DWORD got = 0;
        BOOL read = TRUE;
        while ((read = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) bytes.append(chunk, got);
        const DWORD failure = read ? ERROR_SUCCESS : GetLastError();
        CloseHandle(file);
        if (failure != ERROR_SUCCESS) return HRESULT_FROM_WIN32(failure);

        if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
            text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
            return S_OK;
        }
        UINT code_page = CP_ACP;
        size_t start = 0;
        if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            code_page = CP_UTF8;
            start = 3;
        }
        const int size = static_cast<int>(bytes.size() - start);
        const int wide = size ? MultiByteToWideChar(code_page, 0, bytes.data() + start, size, nullptr, 0) : 0;
        text.assign(static_cast<size_t>(wide), L'\0');
        if (wide) MultiByteToWideChar(code_page, 0, bytes.data() + start, size, text.data(), wide);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace tav::script
