#pragma once
// The state file held open with no sharing: while one process holds it, it
// alone reads and changes the described play, so that two hosts starting
// operations at once never take the same clause.
#include <windows.h>

#include "simulator/com/unique_handle.h"

#include <string>
#include <string_view>

namespace tav::sim {

class state_lock {
public:
    // Opens the state file, creating it when `create`, waiting a few seconds
    // at most for another process's turn.
    state_lock(const std::wstring& path, bool create);

    bool held() const noexcept { return static_cast<bool>(file_); }
    // Why it is not held (ERROR_FILE_NOT_FOUND: there is none and create was false).
    DWORD error() const noexcept { return error_; }

    // The whole file; empty when it cannot be read.
    std::string read() const;
    // Replaces the whole file; a Win32 error code, or 0.
    DWORD replace(std::string_view bytes) const;
    // Deletes the file when it is let go.
    void remove() const noexcept;

private:
    static void close(HANDLE file) noexcept { CloseHandle(file); }
    unique_handle<HANDLE, close> file_;
    DWORD error_ = 0;
};

}  // namespace tav::sim
