#pragma once
// The registered simulated SDK (tavsim.dll, test fixture simulator_registered)
// through its controller: reset to its start on open, its call log as lines,
// and the events it raises on the operation a control holds.
//
//   simulated_sdk sdk;
//   ASSERT_TRUE(sdk.open());
//   sdk.fail_next(L"Start", E_ACCESSDENIED);
//   EXPECT_EQ(sdk.take_log(), (log_lines{L"Start VT_ERROR:0x80020004"}));
#include <windows.h>

#include <oaidl.h>

#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/variant.h"
#include "simulator/controller_interface.h"

#include <string>
#include <string_view>
#include <vector>

namespace tav::support {

using log_lines = std::vector<std::wstring>;

class simulated_sdk {
public:
    simulated_sdk() = default;
    simulated_sdk(const simulated_sdk&) = delete;
    simulated_sdk& operator=(const simulated_sdk&) = delete;
    ~simulated_sdk() {
        if (controller_) controller_->Reset();
    }

    // Needs COM on the thread. False when the simulator is not registered.
    bool open() {
        if (FAILED(CoCreateInstance(sim::clsid_controller, nullptr, CLSCTX_INPROC_SERVER,
                                    __uuidof(sim::controller), controller_.put_void())))
            return false;
        return SUCCEEDED(controller_->Reset());
    }
    // Lets go of the controller before COM goes away.
    void close() {
        if (controller_) controller_->Reset();
        controller_.reset();
    }

    explicit operator bool() const noexcept { return static_cast<bool>(controller_); }
    sim::controller* operator->() const noexcept { return controller_.get(); }

    // Simulated SDK objects alive now (the controller not counted).
    LONG live_objects() const {
        LONG n = -1;
        if (controller_) controller_->get_LiveObjects(&n);
        return n;
    }

    // The calls logged since the last take, one line each; the log is emptied.
    log_lines take_log() const {
        unique_bstr log;
        controller_->get_Log(log.put());
        controller_->ClearLog();
        log_lines lines;
        std::wstring_view rest = log.view();
        while (!rest.empty()) {
            const size_t end = rest.find(L'\n');
            lines.emplace_back(rest.substr(0, end));
            if (end == std::wstring_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        return lines;
    }
    void clear_log() const { controller_->ClearLog(); }

    HRESULT add_reader(std::wstring_view serial) const { return controller_->AddReader(unique_bstr(serial).get()); }
    HRESULT fail_next(std::wstring_view call, HRESULT hr) const {
        return controller_->FailNext(unique_bstr(call).get(), hr);
    }

    // Events on the target operation (the newest one alive, unless target() chose another).
    HRESULT sample_ready() const { return controller_->RaiseSampleReady(); }
    HRESULT sample_quality(LONG code) const { return controller_->RaiseSampleQuality(code); }
    // One sample as the reader takes it: its picture, then its quality.
    HRESULT sample(LONG code) const {
        const HRESULT hr = sample_ready();
        return FAILED(hr) ? hr : sample_quality(code);
    }
    HRESULT done(LONG finger) const { return controller_->RaiseDone(finger); }
    HRESULT error(LONG code) const { return controller_->RaiseError(code); }
    HRESULT target(LONG n) const { return controller_->Target(n); }
    // How many sinks the last raised event reached.
    LONG delivered() const {
        LONG n = -1;
        controller_->get_Delivered(&n);
        return n;
    }
    LONG operation_count() const {
        LONG n = -1;
        controller_->get_OperationCount(&n);
        return n;
    }

    // The TemplateText a template of `finger` gives.
    std::wstring template_hex(LONG finger) const {
        unique_bstr hex;
        controller_->TemplateHex(finger, hex.put());
        return std::wstring(hex.view());
    }

    // Runs the thread's message loop until no script plays (false when time ran out).
    bool pump_until_played(DWORD limit_ms = 10000) const {
        const DWORD start = GetTickCount();
        for (;;) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            VARIANT_BOOL playing = VARIANT_TRUE;
            controller_->get_Playing(&playing);
            if (!playing) return true;
            if (GetTickCount() - start > limit_ms) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }

private:
    com_ptr<sim::controller> controller_;
};

// How the simulator's log writes the window handle a priority call was given.
inline std::wstring priority_line(LONG priority, HWND window) {
    return L"Priority " + std::to_wstring(priority) + L" " + sim::hwnd_in_log(window);
}

// The description of the thread's error information, taken off the thread.
inline std::wstring error_description() {
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return L"<none>";
    unique_bstr text;
    info->GetDescription(text.put());
    return std::wstring(text.view());
}

// The same as "source: description", e.g. "tavsim: Simulated failure of Start".
inline std::wstring error_info() {
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return L"<none>";
    unique_bstr source;
    unique_bstr text;
    info->GetSource(source.put());
    info->GetDescription(text.put());
    return std::wstring(source.view()) + L": " + std::wstring(text.view());
}

}  // namespace tav::support
