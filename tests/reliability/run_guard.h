#pragma once
// Turns a crash or a hang of a reliability run into a report: which run,
// which step, which seed; then the process ends with exit code 3 (no
// debugger is started and nothing waits). Runs mark their progress with
// note_progress(); the watchdog ends the process when no step finished for
// the time given.
#include <windows.h>

#include <string_view>

namespace tav::reliability {

// Cheap enough for every step: stores a label and a number.
void note_progress(const char* run, long long step) noexcept;
// What the current step is doing, in words (copied, at most 511 characters).
void note_detail(std::string_view detail) noexcept;

class run_guard {
public:
    explicit run_guard(DWORD hang_after_ms = 30000) noexcept;
    run_guard(const run_guard&) = delete;
    run_guard& operator=(const run_guard&) = delete;
    ~run_guard();

private:
    HANDLE stop_ = nullptr;
    HANDLE watchdog_ = nullptr;
    LPTOP_LEVEL_EXCEPTION_FILTER previous_ = nullptr;
};

}  // namespace tav::reliability
