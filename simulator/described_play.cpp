#include "simulator/described_play.h"

#include "simulator/text_file.h"

namespace tav::sim {

std::wstring problem_text(const description_error& error) {
    return L"position " + std::to_wstring(error.position) + L": " + error.what;
}

described_play read_described_play(const std::wstring& description_path, const std::string& state_bytes) {
    described_play play;
    const file_bytes file = read_whole_file(description_path);
    switch (file.what) {
        case file_bytes::outcome::absent: return play;
        case file_bytes::outcome::failed:
            play.exists = true;
            play.problem = L"cannot read the description file (" + system_message(file.error) + L")";
            return play;
        case file_bytes::outcome::too_large:
            play.exists = true;
            play.problem = L"the description file is larger than " + std::to_wstring(largest_text_file / 1024) + L" KiB";
            return play;
        case file_bytes::outcome::read: break;
    }
    play.exists = true;
    const std::wstring id = description_id_of(file.bytes);
    play.progress = read_progress(state_bytes);
    if (play.progress.description_id != id) play.progress = play_progress::start_of(id);
    std::wstring wrong;
    if (!decode_text(file.bytes, play.text, wrong)) {
        play.problem = wrong;
        return play;
    }
    description_error error;
    if (!read_description(play.text, play.value, error)) play.problem = problem_text(error);
    return play;
}

}  // namespace tav::sim
