#pragma once
// Runs other programs of this build to their end and gives back each one's
// exit code and what it printed (stdout and stderr apart, through files, so
// that no pipe can fill and stall it).
#include <windows.h>

#include "framework/unique_handle.h"

#include <string>
#include <vector>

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

// Runs the command lines at once, each to its end; their output goes to
// scratch files in `folder`.
inline std::vector<finished> run_children(const std::vector<std::wstring>& command_lines, const std::wstring& folder,
                                          DWORD limit_ms = 60000) {
    struct running {
        std::wstring out_path, err_path;
        unique_kernel_handle process;
    };
    std::vector<running> started;
    std::vector<finished> results(command_lines.size());
    for (size_t i = 0; i < command_lines.size(); ++i) {
        running r{folder + L"\\child" + std::to_wstring(i) + L".out", folder + L"\\child" + std::to_wstring(i) + L".err",
                  unique_kernel_handle()};
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        unique_file out(CreateFileW(r.out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
        unique_file err(CreateFileW(r.err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        PROCESS_INFORMATION process{};
        std::wstring line = command_lines[i];
        if (out && err &&
            CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            const unique_kernel_handle thread(process.hThread);
            r.process.reset(process.hProcess);
        }
        started.push_back(std::move(r));
    }
    const DWORD start = GetTickCount();
    for (size_t i = 0; i < started.size(); ++i) {
        running& r = started[i];
        if (r.process) {
            const DWORD spent = GetTickCount() - start;
            if (WaitForSingleObject(r.process.get(), spent < limit_ms ? limit_ms - spent : 0) == WAIT_OBJECT_0)
                GetExitCodeProcess(r.process.get(), &results[i].exit_code);
            else
                TerminateProcess(r.process.get(), 0xFFFFFFFF);
            r.process.reset();
        }
        results[i].out = read_all(r.out_path);
        results[i].err = read_all(r.err_path);
        DeleteFileW(r.out_path.c_str());
        DeleteFileW(r.err_path.c_str());
    }
    return results;
}

inline finished run_child(const std::wstring& command_line, const std::wstring& folder, DWORD limit_ms = 60000) {
    return run_children({command_line}, folder, limit_ms).front();
}

}  // namespace tav::test
