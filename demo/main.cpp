// tavdemo: a host window with RegTav and VerTav side by side. It enrols one
// finger and verifies it and another one, says what happens in plain words,
// and saves a screenshot after each stage. With the simulated SDK's
// controller registered its reader plays the samples; without one it waits
// for a real finger. Exit status 0 when every stage behaved, 1 otherwise,
// 2 for a command line it cannot use.
#include "demo/console.h"
#include "demo/options.h"
#include "demo/scenario.h"

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <memory>

namespace {

// OLE for the calling thread, for the scope: the container and the controls' faces need it.
class ole_scope {
public:
    ole_scope() noexcept : hr_(OleInitialize(nullptr)) {}
    ole_scope(const ole_scope&) = delete;
    ole_scope& operator=(const ole_scope&) = delete;
    ~ole_scope() {
        if (SUCCEEDED(hr_)) OleUninitialize();
    }
    HRESULT status() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

}  // namespace

int main() {
    using namespace tav::demo;
    int argc = 0;
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &argc),
                                                                 reinterpret_cast<decltype(&LocalFree)>(&LocalFree));
    options settings;
    std::wstring message;
    if (!argv || !parse_options(argc, argv.get(), settings, message)) {
        say(L"tavdemo: " + message);
        say(L"usage: tavdemo [--out DIR] [--pause MS] [--timeout S] [--level X]");
        return 2;
    }
    CreateDirectoryW(settings.out.c_str(), nullptr);
    const ole_scope ole;
    if (FAILED(ole.status())) {
        say(L"tavdemo: OLE cannot start: " + describe_failure(ole.status()));
        return 1;
    }
    return run_scenario(settings) == 0 ? 0 : 1;
}
