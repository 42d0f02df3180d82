#pragma once
// A described play as it stands: the description file read and checked, and
// the reader's progress through it. Read while holding the state_lock.
#include "simulator/description.h"
#include "simulator/play_progress.h"

#include <string>

namespace tav::sim {

struct described_play {
    bool exists = false;   // there is a description file
    std::wstring text;     // as written, when it could be read
    description value;     // when `problem` is empty
    std::wstring problem;  // why nothing plays from it
    play_progress progress;  // this description's (the start, for another's)
};

described_play read_described_play(const std::wstring& description_path, const std::string& state_bytes);

// "position 14: cannot read ..." as the command prints it after "tavsim: ".
std::wstring problem_text(const description_error& error);

}  // namespace tav::sim
