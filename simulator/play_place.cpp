#include "simulator/play_place.h"

#include <windows.h>

namespace tav::sim {
namespace {

std::wstring environment(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return {};
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);
    }
}

}  // namespace

std::wstring description_file() {
    if (std::wstring chosen = environment(L"TAVSIM_PLAY"); !chosen.empty()) return chosen;
    const std::wstring local = environment(L"LOCALAPPDATA");
    if (local.empty()) return {};
    return local + L"\\tavsim\\play.txt";
}

std::wstring state_file(std::wstring_view description) { return std::wstring(description) + L".state"; }

}  // namespace tav::sim
