#pragma once
// A control sited in Wine's real ActiveX container (atl.dll's AtlAxWin): a
// top-level frame with one child window that the container turns into the
// control's host. Closing the host is how the container lets go of it.
//
//   atl_host host(546, 251);
//   ASSERT_EQ(host.attach(control.get()), S_OK);   // a control the test made
//   ASSERT_EQ(host.create(L"tavlayer.RegTav", control), S_OK);  // or one the container makes
//   HWND own = control_window(control.get());
#include <windows.h>

#include <oleidl.h>

#include "framework/com_ptr.h"

namespace tav::support {

class atl_host {
public:
    atl_host(int width, int height) {
        attach_ = container().attach;
        create_ = container().create;
        if (!attach_) return;
        frame_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 64,
                                 height + 64, nullptr, nullptr, nullptr, nullptr);
        host_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, frame_, nullptr,
                                nullptr, nullptr);
    }
    atl_host(const atl_host&) = delete;
    atl_host& operator=(const atl_host&) = delete;
    ~atl_host() { close(); }

    // False when atl.dll or its window class is not there.
    bool ready() const noexcept { return host_ != nullptr; }
    HWND window() const noexcept { return host_; }

    // Sites the control in the host window and activates it in place.
    HRESULT attach(IUnknown* control) {
        if (!ready()) return E_UNEXPECTED;
        return attach_(control, host_, container_.put());
    }

    // Makes the control by programmatic identifier or class identifier (which
    // needs the library registered) and hosts it.
    HRESULT create(const wchar_t* name, com_ptr<IUnknown>& control) {
        if (!ready() || !create_) return E_UNEXPECTED;
        return create_(name, host_, nullptr, container_.put(), control.put(), IID_NULL, nullptr);
    }

    void close() noexcept {
        if (frame_) DestroyWindow(frame_);
        frame_ = host_ = nullptr;
        container_.reset();
    }

private:
    using init_fn = BOOL(WINAPI*)();
    using attach_fn = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);
    using create_fn = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**, IUnknown**, REFIID, IUnknown*);
    struct entry_points {
        attach_fn attach = nullptr;
        create_fn create = nullptr;
    };
    // Loaded and initialised once: its window classes stay for the process.
    static const entry_points& container() {
        static const entry_points loaded = [] {
            entry_points e;
            HMODULE atl = LoadLibraryW(L"atl.dll");
            if (!atl) return e;
            auto init = reinterpret_cast<init_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
            if (!init || !init()) return e;
            e.attach = reinterpret_cast<attach_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxAttachControl")));
            e.create = reinterpret_cast<create_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxCreateControlEx")));
            return e;
        }();
        return loaded;
    }

    attach_fn attach_ = nullptr;
    create_fn create_ = nullptr;
    HWND frame_ = nullptr;
    HWND host_ = nullptr;
    com_ptr<IUnknown> container_;
};

// The control's own window (IOleWindow), null while it has none.
inline HWND control_window(IUnknown* control) {
    com_ptr<IOleWindow> window;
    if (!control || FAILED(control->QueryInterface(IID_IOleWindow, window.put_void()))) return nullptr;
    HWND own = nullptr;
    window->GetWindow(&own);
    return own;
}

}  // namespace tav::support
