#pragma once
// Runs another program of this build to its end and gives back its exit code
// and what it printed (stdout and stderr apart, through files, so that no
// pipe can fill and stall it).
#include <windows.h>

#include "framework/unique_handle.h"

#include <string>

namespace tav::test {

using unique_kernel_handle = unique_handle<closed_by<HANDLE, CloseHandle>>;

struct finished {
    DWORD exit_code = 0xFFFFFFFF;  // when it could not start or did not end in time
    std::string out;
    std::string err;
};

inline std::string read_all(const std::wstring& path) {
    unique_file file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file) return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
    return bytes;
}

// Runs command_line; its output goes to scratch files in `folder`.
inline finished run_child(std::wstring command_line, const std::wstring& folder, DWORD limit_ms = 60000) {
    finished result;
    const std::wstring out_path = folder + L"\\child.out";
    const std::wstring err_path = folder + L"\\child.err";
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        unique_file out(CreateFileW(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
        unique_file err(CreateFileW(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
        if (!out || !err) return result;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &process))
            return result;
        const unique_kernel_handle thread(process.hThread);
        const unique_kernel_handle child(process.hProcess);
        if (WaitForSingleObject(child.get(), limit_ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(child.get(), &result.exit_code);
        else
            TerminateProcess(child.get(), 0xFFFFFFFF);
    }
    result.out = read_all(out_path);
    result.err = read_all(err_path);
    DeleteFileW(out_path.c_str());
    DeleteFileW(err_path.c_str());
    return result;
}

}  // namespace tav::test
