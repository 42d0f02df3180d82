#include "check_tool/this_process.h"

#include "framework/unique_handle.h"

namespace tav::check {
namespace {

constexpr bool built_64bit = sizeof(void*) == 8;

bool on_64bit_windows() {
    if (built_64bit) return true;
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::optional<bool> token_elevated() {
    unique_handle<closed_by<HANDLE, CloseHandle>> token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return std::nullopt;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) return std::nullopt;
    return elevation.TokenIsElevated != 0;
}

}  // namespace

process_facts this_process() {
    return {built_64bit ? bits::b64 : bits::b32, on_64bit_windows(), token_elevated()};
}

std::wstring describe(const process_facts& process) {
    std::wstring text(describe(process.bits));
    text += process.windows_64bit ? L", on 64-bit Windows; " : L", on 32-bit Windows; ";
    if (!process.elevated) text += L"elevation unknown";
    else text += *process.elevated ? L"elevated" : L"not elevated";
    return text;
}

bool reads(const process_facts& process, place p) {
    if (p.bits != process.bits) return false;
    return p.scope == scope::machine || !process.elevated.value_or(false);
}

}  // namespace tav::check
