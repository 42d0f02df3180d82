#include "simulator/cli/registering.h"

#include "simulator/cli/console.h"
#include "simulator/com/unique_handle.h"
#include "simulator/text_file.h"

#include <windows.h>

#include <string>

namespace tav::sim::cli {
namespace {

void free_library(HMODULE module) { FreeLibrary(module); }

std::wstring dll_beside() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"tavsim.dll";
}

std::wstring hex(HRESULT hr) {
    wchar_t text[16];
    wsprintfW(text, L"0x%08X", static_cast<unsigned>(hr));
    return text;
}

int install(bool install, const wchar_t* command_line, const wchar_t* done) {
    const std::wstring path = dll_beside();
    const unique_handle<HMODULE, free_library> dll(LoadLibraryW(path.c_str()));
    if (!dll) {
        print_error(L"tavsim: cannot load " + path + L" (" + system_message(GetLastError()) + L")\n");
        return 5;
    }
    using entry = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);
    const auto dll_install = reinterpret_cast<entry>(reinterpret_cast<void*>(GetProcAddress(dll.get(), "DllInstall")));
    if (!dll_install) {
        print_error(L"tavsim: " + path + L" has no DllInstall\n");
        return 5;
    }
    const HRESULT hr = dll_install(install ? TRUE : FALSE, command_line);
    if (FAILED(hr)) {
        print_error(L"tavsim: " + std::wstring(install ? L"registering " : L"unregistering ") + path + L" failed (" +
                    hex(hr) + (hr == E_ACCESSDENIED ? L": run it elevated)\n" : L")\n"));
        return 5;
    }
    print(L"tavsim: " + std::wstring(done) + L" " + path + L"\n");
    return 0;
}

}  // namespace

int register_beside(bool replace) { return install(true, replace ? L"replace" : L"", L"registered"); }
int unregister_beside() { return install(false, L"", L"unregistered"); }

}  // namespace tav::sim::cli
