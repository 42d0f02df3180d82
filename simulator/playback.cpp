#include "simulator/playback.h"

#include "simulator/com/object.h"
#include "simulator/events.h"
#include "simulator/failure.h"
#include "simulator/state.h"

#include <map>

namespace tav::sim {
namespace {

constexpr wchar_t class_name[] = L"tavsim.playback";
constexpr UINT_PTR timer_id = 1;

struct playback {
    long operation;
    std::vector<script_step> steps;
    std::optional<long> pause_ms;
    size_t next = 0;
};

// One message-only window per playback, on the thread that started it.
std::map<HWND, playback>& playbacks() {
    static std::map<HWND, playback> all;
    return all;
}

ATOM window_class = 0;

void schedule(HWND window, const playback& p) noexcept {
    const long pause = p.pause_ms ? *p.pause_ms : the_state().autoplay_pause_ms;
    SetTimer(window, timer_id, pause > 0 ? static_cast<UINT>(pause) : USER_TIMER_MINIMUM, nullptr);
}

void end(HWND window) noexcept {
    if (playbacks().erase(window)) DestroyWindow(window);
}

void deliver(operation_core& op, const script_step& step) noexcept {
    switch (step.what) {
        case script_step::kind::sample: raise_sample_ready(op, step.value); break;
        case script_step::kind::quality: raise_sample_quality(op, step.value); break;
        case script_step::kind::done: raise_done(op, step.value); break;
        case script_step::kind::error: raise_error(op, step.value); break;
    }
    SetErrorInfo(0, nullptr);  // nobody is there to read it
}

void take_step(HWND window) noexcept {
    const auto found = playbacks().find(window);
    if (found == playbacks().end()) return;
    playback& p = found->second;
    operation_core* op = the_state().operation(p.operation);
    if (!op || p.next >= p.steps.size()) return end(window);
    const script_step step = p.steps[p.next++];
    const bool last = p.next >= p.steps.size();
    if (!last) schedule(window, p);
    // The event may end this playback (its operation released, or started again).
    deliver(*op, step);
    if (last) {
        const auto still = playbacks().find(window);
        if (still != playbacks().end() && still->second.next >= still->second.steps.size()) end(window);
    }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER && wparam == timer_id) {
        KillTimer(window, timer_id);
        take_step(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool ensure_class() noexcept {
    if (window_class) return true;
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = window_procedure;
    description.hInstance = module::instance();
    description.lpszClassName = class_name;
    window_class = RegisterClassExW(&description);
    return window_class != 0;
}

}  // namespace

HRESULT play(long operation, const std::vector<script_step>& script, std::optional<long> pause_ms) noexcept {
    stop_playback(operation);
    if (script.empty()) return S_OK;
    if (!ensure_class()) return fail(HRESULT_FROM_WIN32(GetLastError()), L"AutoPlay cannot register its window");
    HWND window = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module::instance(),
                                  nullptr);
    if (!window) return fail(HRESULT_FROM_WIN32(GetLastError()), L"AutoPlay cannot make its window");
    try {
        const auto made = playbacks().emplace(window, playback{operation, script, pause_ms}).first;
        schedule(window, made->second);
    } catch (...) {
        DestroyWindow(window);
        return fail(E_OUTOFMEMORY, L"Out of memory");
    }
    return S_OK;
}

void stop_playback(long operation) noexcept {
    for (auto it = playbacks().begin(); it != playbacks().end(); ++it) {
        if (it->second.operation != operation) continue;
        const HWND window = it->first;
        playbacks().erase(it);
        DestroyWindow(window);
        return;
    }
}

void stop_all_playbacks() noexcept {
    auto all = std::move(playbacks());
    playbacks().clear();
    for (const auto& [window, p] : all) DestroyWindow(window);
}

bool playing() noexcept { return !playbacks().empty(); }

void forget_playback_class() noexcept {
    if (window_class) UnregisterClassW(class_name, module::instance());
    window_class = 0;
}

}  // namespace tav::sim
