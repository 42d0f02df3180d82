#include "simulator/play_progress.h"

#include "simulator/text_file.h"

#include <windows.h>

#include <cstdint>

namespace tav::sim {
namespace {

constexpr std::wstring_view keys[] = {L"description: ", L"next: ", L"played: ", L"problem: "};

}  // namespace

std::wstring description_id_of(std::string_view description_bytes) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : description_bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    wchar_t text[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) text[i] = L"0123456789ABCDEF"[hash & 0xF];
    text[16] = L'\0';
    return text;
}

play_progress read_progress(std::string_view bytes) {
    play_progress progress;
    std::wstring text;
    std::wstring ignored;
    if (!decode_text(bytes, text, ignored)) return progress;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + start, end - start);
        if (line.ends_with(L'\r')) line.remove_suffix(1);
        start = end + 1;
        if (line.starts_with(keys[0])) {
            progress.description_id = line.substr(keys[0].size());
        } else if (line.starts_with(keys[1])) {
            long next = 0;
            for (wchar_t c : line.substr(keys[1].size())) {
                if (c < L'0' || c > L'9' || next > 100000000) {
                    next = 0;
                    break;
                }
                next = next * 10 + (c - L'0');
            }
            progress.next = next > 0 ? next : 1;
        } else if (line.starts_with(keys[2])) {
            progress.played.emplace_back(line.substr(keys[2].size()));
        } else if (line.starts_with(keys[3])) {
            progress.problem = line.substr(keys[3].size());
        }
    }
    return progress;
}

std::string written_progress(const play_progress& progress, std::wstring_view description_path) {
    std::wstring text = L"# The virtual reader's progress through " + std::wstring(description_path) +
                        L" (tavsim status shows it; tavsim play starts it over).\r\n";
    if (!progress.description_id.empty()) text += std::wstring(keys[0]) + progress.description_id + L"\r\n";
    text += std::wstring(keys[1]) + std::to_wstring(progress.next) + L"\r\n";
    for (const std::wstring& line : progress.played) text += std::wstring(keys[2]) + line + L"\r\n";
    if (!progress.problem.empty()) text += std::wstring(keys[3]) + progress.problem + L"\r\n";
    return utf8_of(text);
}

std::wstring this_process_now() {
    std::wstring exe(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    exe.resize(n);
    const size_t slash = exe.find_last_of(L"\\/");
    if (slash != std::wstring::npos) exe.erase(0, slash + 1);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    wchar_t when[40];
    wsprintfW(when, L"%04u-%02u-%02u %02u:%02u:%02u UTC", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
    return exe + L" (process " + std::to_wstring(GetCurrentProcessId()) + L") at " + when;
}

}  // namespace tav::sim
