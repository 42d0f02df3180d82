#pragma once
// What one run of a script shares between the engine's site, the WScript
// object and the event connections.
#include <windows.h>

#include <activscp.h>
#include <wrl/client.h>

#include "tests/script_host/events.h"

#include <memory>
#include <string>
#include <vector>

namespace tav::script {

struct session {
    std::wstring script_path;          // as given on the command line
    std::vector<std::wstring> arguments;
    Microsoft::WRL::ComPtr<IActiveScript> engine;
    std::vector<std::unique_ptr<event_connection>> connections;
    bool quit = false;                 // WScript.Quit was called
    bool failed = false;               // the engine reported an error
    int exit_code = 0;
};

// What WScript.Quit answers the engine with, so that the script stops there;
// the site knows it from a real error by session::quit.
inline constexpr HRESULT e_quit = static_cast<HRESULT>(0x80040A01);

}  // namespace tav::script
