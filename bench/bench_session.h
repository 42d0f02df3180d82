#pragma once
// What the benchmarks run against: tavlayer.ocx of this build loaded from its
// file (beside this program's folder), the registered simulator, and the two
// controls in Wine's container, each through a whole capture.
#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "simulator/controller_interface.h"
#include "tests/support/atl_host.h"

#include <tavlayer.h>

#include <memory>
#include <string>

namespace tav::bench {

// <build>\bench\tavlayer_bench.exe -> <build>\library\tavlayer.ocx
inline std::wstring library_path() {
    wchar_t path[MAX_PATH];
    std::wstring p(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    for (int up = 0; up < 2; ++up) p.resize(p.find_last_of(L'\\'));
    return p + L"\\library\\tavlayer.ocx";
}

class bench_session {
public:
    bool open() {
        if (FAILED(OleInitialize(nullptr))) return false;
        module_ = LoadLibraryW(library_path().c_str());
        if (!module_) return false;
        get_class_ = reinterpret_cast<get_class_fn*>(reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
        if (!get_class_) return false;
        return SUCCEEDED(CoCreateInstance(sim::clsid_controller, nullptr, CLSCTX_INPROC_SERVER,
                                          __uuidof(sim::controller), sim.put_void())) &&
               SUCCEEDED(sim->Reset());
    }

    com_ptr<IUnknown> make(const CLSID& clsid) const {
        com_ptr<IClassFactory> factory;
        com_ptr<IUnknown> control;
        if (SUCCEEDED(get_class_(clsid, IID_IClassFactory, factory.put_void())))
            factory->CreateInstance(nullptr, IID_IUnknown, control.put_void());
        return control;
    }

    std::wstring template_hex(LONG finger) const {
        unique_bstr hex;
        sim->TemplateHex(finger, hex.put());
        return std::wstring(hex.view());
    }

    static void pump_messages() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    com_ptr<sim::controller> sim;

private:
    using get_class_fn = HRESULT STDAPICALLTYPE(REFCLSID, REFIID, void**);
    HMODULE module_ = nullptr;
    get_class_fn* get_class_ = nullptr;
};

// A control in its container, as a host keeps it.
struct hosted {
    com_ptr<IUnknown> control;
    std::unique_ptr<support::atl_host> host;

    bool open(const bench_session& session, const CLSID& clsid, int width, int height) {
        control = session.make(clsid);
        host = std::make_unique<support::atl_host>(width, height);
        return control && SUCCEEDED(host->attach(control.get()));
    }
    // Paints what the control invalidated, as the host's message loop would.
    void repaint() const {
        if (HWND own = support::control_window(control.get())) UpdateWindow(own);
    }
    // Paints the whole window, as after the host uncovers it.
    void repaint_all() const {
        if (HWND own = support::control_window(control.get())) {
            InvalidateRect(own, nullptr, FALSE);
            UpdateWindow(own);
        }
    }
    void close() {
        host.reset();
        control.reset();
    }
};

}  // namespace tav::bench
