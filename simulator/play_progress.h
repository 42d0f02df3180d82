#pragma once
// The reader's progress through a description, as the state file beside it
// keeps it (UTF-8 lines):
//   description: 5E1F...        which description it belongs to (a hash of its bytes)
//   next: 2                     the operation clause the next start plays, from 1
//   played: 1 "q3 done:7" in host.exe (process 1234) at 2027-01-02 23:50:01 UTC
//   problem: position 14: ...   why the reader plays nothing from the description
// A state of another description, or none, is the start: next 1, nothing
// played, no problem.
#include <string>
#include <string_view>
#include <vector>

namespace tav::sim {

struct play_progress {
    std::wstring description_id;
    long next = 1;
    std::vector<std::wstring> played;
    std::wstring problem;

    // The start of a description's play.
    static play_progress start_of(std::wstring id) {
        play_progress p;
        p.description_id = std::move(id);
        return p;
    }

    bool operator==(const play_progress&) const = default;
};

std::wstring description_id_of(std::string_view description_bytes);

// Lines it does not know are left out; a `next` that is no number is 1.
play_progress read_progress(std::string_view bytes);
std::string written_progress(const play_progress& progress, std::wstring_view description_path);

// "host.exe (process 1234) at 2027-01-02 23:50:01 UTC": who did something, and when.
std::wstring this_process_now();

}  // namespace tav::sim
