// A test-only script host, for what Wine's cscript lacks (events through
// CreateObject's prefix or ConnectObject, and a Sleep that keeps messages
// flowing): runs a .vbs or .js file in the system's VBScript or JScript engine
// with the WScript object.
//   script_host.exe [//nologo] script.vbs|script.js [argument...]
// Exit status: Quit's code; 1 after a script error; 0 otherwise.
#include <windows.h>

#include <activscp.h>
#include <wrl/client.h>

#include "tests/script_host/output.h"
#include "tests/script_host/script_file.h"
#include "tests/script_host/script_site.h"
#include "tests/script_host/session.h"
#include "tests/script_host/wscript_object.h"

#include <string>

namespace {

using Microsoft::WRL::ComPtr;
using namespace tav::script;

// The engine as Windows Script Host picks it: by the file's extension.
const wchar_t* engine_for(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const std::wstring extension = dot == std::wstring::npos ? L"" : path.substr(dot);
    if (CompareStringOrdinal(extension.c_str(), -1, L".vbs", -1, TRUE) == CSTR_EQUAL) return L"VBScript";
    if (CompareStringOrdinal(extension.c_str(), -1, L".js", -1, TRUE) == CSTR_EQUAL) return L"JScript";
    return nullptr;
}

int fail(const std::wstring& what, HRESULT hr) {
    wchar_t code[32];
    wsprintfW(code, L" (0x%08X)", static_cast<unsigned>(hr));
    write_line(L"script_host: " + what + code, true);
    return 1;
}

int run_script(session& run, const std::wstring& code) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(engine_for(run.script_path), &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&run.engine));
    if (FAILED(hr)) return fail(L"no script engine for " + run.script_path, hr);
    ComPtr<IActiveScriptParse> parser;
    if (FAILED(hr = run.engine.As(&parser))) return fail(L"the engine cannot parse", hr);

    ComPtr<IDispatch> wscript;
    wscript.Attach(new wscript_object(run));
    ComPtr<IActiveScriptSite> site;
    site.Attach(new script_site(run, wscript.Get()));
    if (FAILED(hr = run.engine->SetScriptSite(site.Get())) || FAILED(hr = parser->InitNew()) ||
        FAILED(hr = run.engine->AddNamedItem(L"WScript", SCRIPTITEM_ISVISIBLE)))
        return fail(L"the engine refused its site", hr);

    // Parsing in the started state runs the code at once; errors reach the site.
    hr = run.engine->SetScriptState(SCRIPTSTATE_STARTED);
    if (SUCCEEDED(hr)) {
        EXCEPINFO info{};
        parser->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &info);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    run.connections.clear();  // before the engine goes: the sinks call into it
    run.engine->Close();
    run.engine.Reset();
    if (FAILED(hr)) return fail(L"the engine did not start", hr);
    if (run.quit) return run.exit_code;
    return run.failed ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    session run;
    int first = 1;
    while (first < argc && argv[first][0] == L'/' && argv[first][1] == L'/') ++first;  // //nologo and friends
    if (first >= argc) {
        write_line(L"usage: script_host.exe [//nologo] script.vbs|script.js [argument...]", true);
        return 2;
    }
    run.script_path = argv[first];
    for (int i = first + 1; i < argc; ++i) run.arguments.emplace_back(argv[i]);
    if (!engine_for(run.script_path)) return fail(L"no engine for the extension of " + run.script_path, E_INVALIDARG);
    std::wstring code;
    if (const HRESULT hr = read_script(run.script_path, code); FAILED(hr))
        return fail(L"cannot read " + run.script_path, hr);

    if (const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(hr))
        return fail(L"COM did not start", hr);
    int status = 1;
    try {
        status = run_script(run, code);
    } catch (...) {
        status = fail(L"out of memory", E_OUTOFMEMORY);
    }
    CoUninitialize();
    return status;
}
