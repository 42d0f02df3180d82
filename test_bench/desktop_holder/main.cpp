// Holds the Wine desktop for a test run:
//   desktop_holder < <pipe that stays open for the run>
// The first window a process creates makes Wine start the desktop process; when
// that start fails (a fork refused under load) Wine makes a desktop with no
// display driver, every top-level window on it fails, and it stays so for as
// long as any process is on it. So the desktop is made once, here, before the
// tests: a top-level window proves it works ("desktop ready", exit status 0
// later) or not ("desktop broken", exit status 3, so the caller starts it again).
// Then this process stays on the desktop until its standard input ends, and
// the desktop is not closed and started anew between two tests.
#include <windows.h>

#include <cstdio>

int main() {
    HWND probe = CreateWindowExW(0, L"STATIC", L"desktop probe", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (!probe) {
        std::printf("desktop broken: a top-level window fails (error %lu)\n", GetLastError());
        return 3;
    }
    // No window of ours stays: a broadcast sent to top-level windows must not
    // wait for a thread that pumps no messages. The thread keeps the desktop.
    DestroyWindow(probe);
    std::printf("desktop ready\n");
    std::fflush(stdout);
    char buffer[64];
    DWORD read = 0;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    return 0;
}
