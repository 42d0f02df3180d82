#include "simulator/described_start.h"

#include "simulator/described_play.h"
#include "simulator/play_place.h"
#include "simulator/state_lock.h"
#include "simulator/text_file.h"

#include <windows.h>

namespace tav::sim {
namespace {

// The state file stays small whatever the description: it keeps the latest
// plays only, each clause cut short.
constexpr size_t plays_kept = 100;
constexpr size_t clause_shown = 80;

std::wstring shown_clause(const std::wstring& text) {
    return text.size() <= clause_shown ? text : text.substr(0, clause_shown) + L"...";
}

void tell_debugger(const std::wstring& what) noexcept {
    try {
        OutputDebugStringW((L"tavsim: " + what + L"\n").c_str());
    } catch (...) {
    }
}

// Runs `use` on the described play while holding its state, then records
// what changed: the progress, and the problem that kept it from playing.
// False when what changed could not be recorded.
template <class Use>
bool with_described_play(const wchar_t* occasion, Use&& use) {
    const std::wstring path = description_file();
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    const std::wstring state_path = state_file(path);
    const state_lock lock(state_path, true);
    if (!lock.held()) {
        tell_debugger(L"cannot open " + state_path + L" (" + system_message(lock.error()) + L")");
        return false;
    }
    const std::string before = lock.read();
    const described_play play = read_described_play(path, before);
    if (!play.exists) {
        if (before.empty()) lock.remove();  // made just now, for a description gone meanwhile
        return true;
    }
    play_progress after = play.progress;
    after.problem.clear();
    if (play.problem.empty())
        use(play, after);
    else
        after.problem = play.problem + L" (found at " + occasion + L" in " + this_process_now() + L")";
    if (!after.problem.empty()) tell_debugger(L"plays nothing from " + path + L": " + after.problem);
    const std::string bytes = written_progress(after, path);
    if (bytes == before) return true;
    if (const DWORD error = lock.replace(bytes)) {
        tell_debugger(L"cannot write " + state_path + L" (" + system_message(error) + L")");
        return false;
    }
    return true;
}

}  // namespace

std::optional<described_operation> take_described_operation() noexcept {
    try {
        std::optional<described_operation> taken;
        // A clause whose taking is not recorded would play again at every start.
        const bool recorded = with_described_play(L"an operation start", [&](const described_play& play, play_progress& progress) {
            const auto& operations = play.value.operations;
            const long n = progress.next;
            if (n < 1 || static_cast<size_t>(n) > operations.size()) return;
            taken = operations[static_cast<size_t>(n) - 1];
            progress.next = n + 1;
            if (progress.played.size() >= plays_kept) progress.played.erase(progress.played.begin());
            progress.played.push_back(std::to_wstring(n) + L" \"" + shown_clause(taken->text) + L"\" in " +
                                      this_process_now());
        });
        if (!recorded) taken.reset();
        return taken;
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<std::wstring> described_readers() noexcept {
    try {
        std::vector<std::wstring> readers;
        with_described_play(L"a new reader list",
                            [&](const described_play& play, play_progress&) { readers = play.value.readers; });
        return readers;
    } catch (...) {
        return {};
    }
}

}  // namespace tav::sim
