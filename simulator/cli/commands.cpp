#include "simulator/cli/commands.h"

#include "simulator/cli/console.h"
#include "simulator/described_play.h"
#include "simulator/play_place.h"
#include "simulator/state_lock.h"
#include "simulator/text_file.h"

#include <windows.h>

#include <string>

namespace tav::sim::cli {
namespace {

constexpr wchar_t nowhere[] = L"tavsim: neither TAVSIM_PLAY nor LOCALAPPDATA is set: there is no description file\n";

int failed(const std::wstring& what, DWORD error) {
    print_error(L"tavsim: " + what + L" (" + system_message(error) + L")\n");
    return 1;
}

// The folder a description goes into, made when missing (not its parents).
void make_folder_of(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0) CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
}

std::wstring joined(const std::vector<std::wstring>& serials) {
    std::wstring text;
    for (const std::wstring& s : serials) text += (text.empty() ? L"" : L", ") + s;
    return text;
}

std::wstring trimmed(std::wstring_view text) {
    const size_t begin = text.find_first_not_of(L" \t\r\n");
    if (begin == std::wstring_view::npos) return {};
    return std::wstring(text.substr(begin, text.find_last_not_of(L" \t\r\n") + 1 - begin));
}

std::wstring readers_line(const description& d) {
    if (d.readers.empty()) return L"readers: none (a new reader list is empty)\n";
    return L"readers: " + joined(d.readers) + L"\n";
}

}  // namespace

int play(std::wstring_view text) {
    description value;
    description_error error;
    if (!read_description(text, value, error)) {
        print_error(L"tavsim: " + problem_text(error) + L"\n");
        return 2;
    }
    const std::wstring path = description_file();
    if (path.empty()) {
        print_error(nowhere);
        return 1;
    }
    make_folder_of(path);
    const std::string bytes = utf8_of(text) + "\r\n";
    const state_lock lock(state_file(path), true);
    if (!lock.held()) return failed(L"cannot open " + state_file(path), lock.error());
    if (const DWORD e = write_whole_file(path, bytes)) return failed(L"cannot write " + path, e);
    if (const DWORD e = lock.replace(written_progress(play_progress::start_of(description_id_of(bytes)), path)))
        return failed(L"cannot write " + state_file(path), e);
    std::wstring said = L"tavsim: described in " + path + L"\n" + readers_line(value) +
                        L"operations: " + std::to_wstring(value.operations.size()) + L"\n";
    if (!value.operations.empty()) said += L"the next operation start plays 1: " + value.operations[0].text + L"\n";
    print(said);
    return 0;
}

int status() {
    const std::wstring path = description_file();
    if (path.empty()) {
        print(nowhere);
        return 0;
    }
    const file_bytes state = read_whole_file(state_file(path));
    const described_play play = read_described_play(path, state.bytes);
    if (!play.exists) {
        print(L"no description (" + path +
              L" does not exist): a new reader list is empty, and operation starts play nothing\n");
        return 0;
    }
    std::wstring said = L"description file: " + path + L"\n";
    if (!play.text.empty() || play.problem.empty()) said += L"description: " + trimmed(play.text) + L"\n";
    if (!play.problem.empty()) {
        said += L"problem: " + play.problem + L"\nThe reader plays nothing from it, and a new reader list is empty.\n";
    } else {
        const auto& operations = play.value.operations;
        said += readers_line(play.value);
        for (size_t i = 0; i < operations.size(); ++i) {
            said += L"  " + std::to_wstring(i + 1) + L". " + operations[i].text + L"   (pause " +
                    std::to_wstring(operations[i].pause_ms) + L" ms)";
            if (static_cast<size_t>(play.progress.next) == i + 1) said += L"   <- the next operation start plays this";
            said += L"\n";
        }
        if (static_cast<size_t>(play.progress.next) > operations.size())
            said += operations.empty() ? L"no operation is described: starts play nothing\n"
                                       : L"every operation has played: further starts play nothing "
                                         L"(tavsim play starts over)\n";
        else
            said += L"next: operation " + std::to_wstring(play.progress.next) + L" of " +
                    std::to_wstring(operations.size()) + L"\n";
    }
    for (const std::wstring& line : play.progress.played) said += L"played: " + line + L"\n";
    if (!play.progress.problem.empty()) said += L"recorded by the reader: problem: " + play.progress.problem + L"\n";
    print(said);
    return 0;
}

int stop() {
    const std::wstring path = description_file();
    if (path.empty()) {
        print(nowhere);
        return 0;
    }
    const std::wstring state_path = state_file(path);
    const state_lock lock(state_path, false);
    if (!lock.held() && lock.error() != ERROR_FILE_NOT_FOUND && lock.error() != ERROR_PATH_NOT_FOUND)
        return failed(L"cannot open " + state_path, lock.error());
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)
        return failed(L"cannot remove " + path, GetLastError());
    if (lock.held()) lock.remove();
    print(L"tavsim: stopped: nothing is described (" + path + L" removed)\n");
    return 0;
}

}  // namespace tav::sim::cli
