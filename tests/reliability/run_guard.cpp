#include "tests/reliability/run_guard.h"

#include "tests/reliability/run_settings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>

namespace tav::reliability {
namespace {

std::atomic<const char*> current_run{"(starting)"};
std::atomic<long long> current_step{0};
std::atomic<long long> steps_done{0};
char detail_text[512] = "";
DWORD hang_limit_ms = 30000;

void report_and_end(const char* what, DWORD code) noexcept {
    std::printf("\nreliability: %s (0x%08lX) in %s at step %lld, seed %u\n", what, static_cast<unsigned long>(code),
                current_run.load(), current_step.load(), settings().seed);
    if (detail_text[0]) std::printf("reliability: the step was: %s\n", detail_text);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* exception) noexcept {
    report_and_end("crash", exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0);
    return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI watch(void* stop) noexcept {
    long long seen = -1;
    DWORD still = 0;
    while (WaitForSingleObject(stop, 1000) == WAIT_TIMEOUT) {
        const long long now = steps_done.load();
        still = now == seen ? still + 1000 : 0;
        seen = now;
        if (still >= hang_limit_ms) report_and_end("hang", still);
    }
    return 0;
}

}  // namespace

void note_progress(const char* run, long long step) noexcept {
    current_run.store(run, std::memory_order_relaxed);
    current_step.store(step, std::memory_order_relaxed);
    steps_done.fetch_add(1, std::memory_order_relaxed);
}

void note_detail(std::string_view detail) noexcept {
    const size_t n = std::min<size_t>(detail.size(), sizeof(detail_text) - 1);
    std::memcpy(detail_text, detail.data(), n);
    detail_text[n] = 0;
}

run_guard::run_guard(DWORD hang_after_ms) noexcept {
    hang_limit_ms = hang_after_ms;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    previous_ = SetUnhandledExceptionFilter(on_crash);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watchdog_ = CreateThread(nullptr, 0, watch, stop_, 0, nullptr);
}

run_guard::~run_guard() {
    SetEvent(stop_);
    if (watchdog_) {
        WaitForSingleObject(watchdog_, INFINITE);
        CloseHandle(watchdog_);
    }
    CloseHandle(stop_);
    SetUnhandledExceptionFilter(previous_);
}

}  // namespace tav::reliability
