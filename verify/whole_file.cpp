#include "verify/whole_file.h"

#include "framework/error.h"
#include "framework/unique_handle.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace tav::verify {
namespace {

// The thread's last error as a failure, never as success.
HRESULT last_error() noexcept {
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Every byte, however many calls it takes; a write that takes none fails.
HRESULT write_all(HANDLE file, std::span<const std::uint8_t> bytes) noexcept {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_error();
        if (written == 0) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
        bytes = bytes.subspan(written);
    }
    return S_OK;
}

// The folder of `path`, with its trailing separator.
std::wstring folder_of(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    const std::size_t separator = full.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : full.substr(0, separator + 1);
}

// A new file in `folder` that no one else has, removed again unless kept.
class file_beside {
public:
    explicit file_beside(const std::wstring& folder) {
        static std::atomic<unsigned> made{0};
        for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
            wchar_t name[48];
            wsprintfW(name, L"~tav%lx-%x.tmp", GetCurrentProcessId(), made.fetch_add(1));
            path_ = folder + name;
            file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
            if (!file_ && GetLastError() != ERROR_FILE_EXISTS) break;
        }
        if (!file_) path_.clear();
    }
    file_beside(const file_beside&) = delete;
    file_beside& operator=(const file_beside&) = delete;
    ~file_beside() {
        file_.reset();
        if (!path_.empty() && !kept_) DeleteFileW(path_.c_str());
    }

    bool made() const noexcept { return static_cast<bool>(file_); }
    HANDLE handle() const noexcept { return file_.get(); }
    const std::wstring& path() const noexcept { return path_; }
    // Written and on disk: closed, ready to take the target's place.
    HRESULT finish() noexcept {
        if (!FlushFileBuffers(file_.get())) return last_error();
        file_.reset();
        return S_OK;
    }
    void keep() noexcept { kept_ = true; }

private:
    unique_file file_;
    std::wstring path_;
    bool kept_ = false;
};

// What the target's own place allows when no file can take it: the target
// opened and written as it stands, as far as the writes go.
HRESULT write_in_place(const std::wstring& target, std::span<const std::uint8_t> bytes) noexcept {
    const unique_file file(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return last_error();
    return write_all(file.get(), bytes);
}

// Replacing is refused while someone holds the target open without leave to
// delete it, or the folder lets the file be written but not renamed.
bool replacing_refused(DWORD error) noexcept {
    return error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

HRESULT write_whole(const std::wstring& target, std::span<const std::uint8_t> bytes) {
    // Opened as it stands, nothing truncated: whether it is there, may be
    // written, and is a file at all.
    bool exists = false;
    {
        const unique_file existing(CreateFileW(target.c_str(), GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (existing) {
            if (GetFileType(existing.get()) != FILE_TYPE_DISK) return write_all(existing.get(), bytes);
            exists = true;
        } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            return last_error();
        }
    }
    file_beside written(folder_of(target));
    // A folder where no new file can be made still takes the target itself.
    if (!written.made()) return write_in_place(target, bytes);
    TAV_RETURN_IF_FAILED(write_all(written.handle(), bytes));
    TAV_RETURN_IF_FAILED(written.finish());
    if (!exists) {
        if (!MoveFileExW(written.path().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return last_error();
        written.keep();
        return S_OK;
    }
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (!ReplaceFileW(target.c_str(), written.path().c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) {
        const DWORD error = GetLastError();
        if (replacing_refused(error)) return write_in_place(target, bytes);
        // The target may be gone already and its replacement still beside it.
        if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
            MoveFileExW(written.path().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            written.keep();
            return S_OK;
        }
        return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    written.keep();
    if (attributes != INVALID_FILE_ATTRIBUTES && GetFileAttributesW(target.c_str()) != attributes)
        SetFileAttributesW(target.c_str(), attributes);
    return S_OK;
}

}  // namespace

HRESULT write_file(std::wstring_view path, std::span<const std::uint8_t> bytes) noexcept {
    return guarded([&] {
        const std::wstring terminated(path);
        const std::wstring shown(terminated.c_str());  // as far as a null character
        if (terminated.find(L'\0') != std::wstring::npos)
            return raise(E_INVALIDARG, L"Cannot write \"" + shown + L"\": the path holds a null character");
        const HRESULT hr = write_whole(terminated, bytes);
        if (FAILED(hr)) return raise(hr, L"Cannot write \"" + shown + L"\": " + system_text(hr));
        return S_OK;
    });
}

}  // namespace tav::verify
