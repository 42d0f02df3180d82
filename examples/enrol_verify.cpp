// Enrols a finger with RegTav, verifies it with VerTav, and prints the
// template's length, the verdict and the score. Both controls sit on a window
// in the system's ActiveX container, atl.dll's AtlAxWin window class; atl.dll
// is loaded at run time, so neither ATL's headers nor its libraries are needed.
//
// mingw-w64:  i686-w64-mingw32-g++ -std=c++17 -O2 -static -I<folder of tavlayer.h>
//               enrol_verify.cpp -o enrol_verify.exe -lole32 -loleaut32 -luser32
// MSVC (x86 Native Tools Command Prompt):
//             cl /std:c++17 /EHsc /I<folder of tavlayer.h> enrol_verify.cpp ole32.lib oleaut32.lib user32.lib
#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <cstdio>

#include "tavlayer.h"  // written by the library's build: IIDs, CLSIDs, DISPIDs, _RegTav, _VerTav

using Microsoft::WRL::ComPtr;

namespace {

const DWORD patience_ms = 120000;  // how long to wait for a finger
const double level = 5;            // the SDK's security level, passed on as it is

// Prints what failed, with the control's or the SDK's own description.
bool failed(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr)) return false;
    std::printf("%s failed: 0x%08lX", what, static_cast<unsigned long>(hr));
    IErrorInfo* info = nullptr;
    BSTR text = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && SUCCEEDED(info->GetDescription(&text)) && text)
        std::printf(" %ls", text);
    std::printf("\n");
    SysFreeString(text);
    if (info) info->Release();
    return true;
}

// The host's sink for a control's Done: an IDispatch that answers the
// control's event interface.
class DoneSink final : public IDispatch {
public:
    explicit DoneSink(REFIID events) : events_(events) {}
    bool heard = false;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == events_) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // It lives on main's stack, so the count only has to be kept.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == DISPID___RegTav_Done) heard = true;  // DISPID___VerTav_Done is the same
        return S_OK;
    }

private:
    IID events_;
    ULONG refs_ = 0;
};

// A control's connection to its sink, undone when it goes.
class Connection {
public:
    HRESULT connect(IUnknown* control, REFIID events, IDispatch* sink) {
        ComPtr<IConnectionPointContainer> points;
        HRESULT hr = control->QueryInterface(IID_PPV_ARGS(&points));
        if (SUCCEEDED(hr)) hr = points->FindConnectionPoint(events, &point_);
        if (SUCCEEDED(hr)) hr = point_->Advise(sink, &cookie_);
        return hr;
    }
    ~Connection() {
        if (cookie_) point_->Unadvise(cookie_);
    }

private:
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

// A BSTR, freed when it goes.
struct Text {
    BSTR value = nullptr;
    ~Text() { SysFreeString(value); }
};

// The controls' events arrive on this thread's message loop: run it until
// `sink` has heard Done.
bool wait_for_done(const DoneSink& sink) {
    const DWORD start = GetTickCount();
    while (!sink.heard) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= patience_ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, patience_ms - waited, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// atl.dll's container, loaded and initialised once; AtlAxGetControl, or null.
using get_control_fn = HRESULT(WINAPI*)(HWND, IUnknown**);
get_control_fn atl_container() {
    static const get_control_fn get_control = []() -> get_control_fn {
        using init_fn = BOOL(WINAPI*)();
        HMODULE atl = LoadLibraryW(L"atl.dll");
        if (!atl) return nullptr;
        auto init = reinterpret_cast<init_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
        if (!init || !init()) return nullptr;
        return reinterpret_cast<get_control_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
    }();
    return get_control;
}

// A child window of AtlAxWin's class makes the control its text names and
// activates it in place; AtlAxGetControl hands it out.
template <class Control>
HRESULT place_control(HWND parent, const wchar_t* progid, int x, int width, int height, ComPtr<Control>& out) {
    const get_control_fn get_control = atl_container();
    if (!get_control) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    // An unregistered name would give a web browser in its place: ask first.
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progid, &clsid);
    if (FAILED(hr)) return hr;
    HWND box = CreateWindowExW(0, L"AtlAxWin", progid, WS_CHILD | WS_VISIBLE, x, 8, width, height, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!box) return HRESULT_FROM_WIN32(GetLastError());
    ComPtr<IUnknown> control;
    hr = get_control(box, &control);
    if (SUCCEEDED(hr)) hr = control.As(&out);
    return hr;
}

// Enrols a finger and verifies it on the controls inside `frame`; 0 when
// both went through, whatever the verdict.
int enrol_and_verify(HWND frame) {
    // Sizes at 96 dots per inch: RegTav 546 x 251, VerTav 130 x 253.
    ComPtr<_RegTav> reg;
    ComPtr<_VerTav> ver;
    if (failed(place_control(frame, L"tavlayer.RegTav", 8, 546, 251, reg), "Creating tavlayer.RegTav") ||
        failed(place_control(frame, L"tavlayer.VerTav", 562, 130, 253, ver), "Creating tavlayer.VerTav"))
        return 1;
    DoneSink reg_done(DIID___RegTav);
    DoneSink ver_done(DIID___VerTav);
    Connection reg_events;
    Connection ver_events;
    if (failed(reg_events.connect(reg.Get(), DIID___RegTav, &reg_done), "Connecting to RegTav's Done") ||
        failed(ver_events.connect(ver.Get(), DIID___VerTav, &ver_done), "Connecting to VerTav's Done"))
        return 1;

    std::printf("Put the same finger on the reader four times.\n");
    std::fflush(stdout);
    if (failed(reg->Create(), "RegTav.Create") || failed(reg->Run(), "RegTav.Run")) return 1;
    if (!wait_for_done(reg_done)) {
        std::printf("No enrollment within %lu seconds.\n", patience_ms / 1000);
        return 1;
    }
    Text stored;  // TemplateText: keep it, e.g. in a text column
    if (failed(reg->GetTemplate(&stored.value), "RegTav.GetTemplate")) return 1;
    std::printf("Template: %u characters\n", SysStringLen(stored.value));

    std::printf("Put the finger on the reader once more.\n");
    std::fflush(stdout);
    if (failed(ver->Create(), "VerTav.Create") || failed(ver->Run(), "VerTav.Run")) return 1;
    if (!wait_for_done(ver_done)) {
        std::printf("No finger within %lu seconds.\n", patience_ms / 1000);
        return 1;
    }
    double score = 0;
    double security = level;
    LONG verdict = 0;  // 1: match, 0: no match
    if (failed(ver->Compare(&stored.value, &score, &security, &verdict), "VerTav.Compare")) return 1;
    std::printf("Verdict: %ld, score %g\n", static_cast<long>(verdict), score);
    reg->Remove();
    ver->Remove();
    return 0;
}

}  // namespace

int main() {
    if (failed(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "CoInitializeEx")) return 1;
    int status = 1;
    HWND frame = CreateWindowExW(0, L"STATIC", L"tavlayer: enrol and verify", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 720, 320, nullptr, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
    if (!frame) {
        std::printf("No window: error %lu\n", GetLastError());
    } else {
        status = enrol_and_verify(frame);
        DestroyWindow(frame);  // the container lets go of the controls with their windows
    }
    CoUninitialize();
    return status;
}
