#include "check_tool/virtual_reader_play.h"

#include "simulator/described_play.h"
#include "simulator/play_place.h"
#include "simulator/text_file.h"

namespace tav::check {

std::vector<std::wstring> virtual_reader_play() {
    const std::wstring path = sim::description_file();
    if (path.empty()) return {L"Virtual reader's play description: none (neither TAVSIM_PLAY nor LOCALAPPDATA is set)"};
    std::vector<std::wstring> lines{L"Virtual reader's play description: " + path};
    const sim::file_bytes state = sim::read_whole_file(sim::state_file(path));
    const sim::described_play play = sim::read_described_play(path, state.bytes);
    if (!play.exists) {
        lines.push_back(L"  none: a new reader list is empty, and operation starts play nothing");
        return lines;
    }
    if (!play.problem.empty()) {
        lines.push_back(L"  problem: " + play.problem + L" (the reader plays nothing from it)");
    } else {
        const size_t operations = play.value.operations.size();
        const auto next = static_cast<size_t>(play.progress.next);
        if (next <= operations)
            lines.push_back(L"  next operation start plays " + std::to_wstring(next) + L" of " +
                            std::to_wstring(operations) + L": " + play.value.operations[next - 1].text);
        else
            lines.push_back(L"  every described operation has played: further starts play nothing");
    }
    if (!play.progress.problem.empty()) lines.push_back(L"  recorded by the reader: problem: " + play.progress.problem);
    return lines;
}

}  // namespace tav::check
