// A host that knows nothing of the simulator: it makes the registered
// controls by name in Wine's container, as any host does, and prints what it
// got, so that a test can tell the virtual reader from outside what to play.
//   reader_host enrol                 "serials <GetDeviceSerial>", "template <text>"
//   reader_host verify <text> [ms]    "verdict <0|1> score <score>"
//   reader_host starts <n>            n operation starts straight through the SDK, as fast as it goes
// Exit code 0 when Done came within the time (15 s by default), 1 when not.
#include "framework/bstr.h"
#include "sdk/calls.h"
#include "tests/support/atl_host.h"
#include "tests/support/done_sink.h"

#include <tavlayer.h>

#include <cstdio>
#include <string>

namespace {

using namespace tav;

void say(const std::wstring& line) {
    std::string narrow;
    for (wchar_t c : line) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    std::printf("%s\n", narrow.c_str());
    std::fflush(stdout);
}

// Messages flow until `done` or the time is up.
bool pump_until(const int& done, DWORD limit_ms) {
    const DWORD start = GetTickCount();
    while (!done) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= limit_ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, limit_ms - spent, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

template <class Control>
bool hosted(const wchar_t* name, const IID& events, int width, int height, DWORD limit_ms,
            void (*in_done)(Control*, const std::wstring&), const std::wstring& argument) {
    support::atl_host host(width, height);
    com_ptr<IUnknown> made;
    if (!host.ready() || FAILED(host.create(name, made))) {
        say(L"cannot make " + std::wstring(name));
        return false;
    }
    com_ptr<Control> control;
    if (FAILED(made.query(control))) return false;
    int done = 0;
    auto sink = support::advise_done(made.get(), events);
    sink->on_done = [&] {
        ++done;
        in_done(control.get(), argument);
    };
    unique_bstr serials;
    if (FAILED(control->Create())) say(L"Create failed");
    if (SUCCEEDED(control->GetDeviceSerial(serials.put()))) say(L"serials " + std::wstring(serials.view()));
    if (FAILED(control->Run())) say(L"Run failed");
    const bool arrived = pump_until(done, limit_ms);
    control->Remove();
    host.close();
    return arrived;
}

void enrolled(_RegTav* control, const std::wstring&) {
    unique_bstr text;
    control->GetTemplate(text.put());
    say(L"template " + std::wstring(text.view()));
}

void verified(_VerTav* control, const std::wstring& stored) {
    unique_bstr text(stored);
    BSTR variable = text.get();
    double score = -1;
    double level = 7;
    LONG verdict = -1;
    const HRESULT hr = control->Compare(&variable, &score, &level, &verdict);
    wchar_t line[96];
    swprintf(line, 96, L"verdict %ld score %.2f hr 0x%08lX", static_cast<long>(verdict), score,
             static_cast<unsigned long>(hr));
    say(line);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    OleInitialize(nullptr);
    bool arrived = false;
    if (mode == L"enrol") {
        arrived = hosted<_RegTav>(L"tavlayer.RegTav", DIID___RegTav, 546, 251, 15000, enrolled, L"");
    } else if (mode == L"starts" && argc > 2) {
        arrived = true;
        for (int i = _wtoi(argv[2]); i > 0 && arrived; --i) {
            com_ptr<sdk::enrollment_op> op;
            arrived = SUCCEEDED(sdk::create_enrollment_op(op)) && SUCCEEDED(sdk::start(op.get()));
        }
    } else if (mode == L"verify" && argc > 2) {
        const DWORD limit = argc > 3 ? static_cast<DWORD>(_wtoi(argv[3])) : 15000;
        arrived = hosted<_VerTav>(L"tavlayer.VerTav", DIID___VerTav, 130, 253, limit, verified, argv[2]);
    } else {
        say(L"usage: reader_host enrol | verify <template text> [milliseconds] | starts <n>");
        OleUninitialize();
        return 2;
    }
    if (!arrived) say(mode == L"starts" ? L"a start failed" : L"no Done");
    OleUninitialize();
    return arrived ? 0 : 1;
}
