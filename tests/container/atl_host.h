#pragma once
// Wine's ActiveX container from atl.dll, loaded at run time: a top-level
// frame with one child window that AtlAxAttachControl turns into a host.
#include "framework/com_ptr.h"

#include <windows.h>

namespace tav::testing {

class atl_host {
public:
    atl_host(int width, int height) {
        const entry_points& atl = container_library();
        attach_ = atl.attach;
        create_ = atl.create;
        if (!attach_ || !create_) return;
        frame_ = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr,
                                 nullptr, nullptr, nullptr);
        host_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, frame_, nullptr,
                                nullptr, nullptr);
    }
    atl_host(const atl_host&) = delete;
    atl_host& operator=(const atl_host&) = delete;
    ~atl_host() { close(); }

    bool ready() const noexcept { return host_ != nullptr; }
    HWND window() const noexcept { return host_; }

    // Sites control in the host window and activates it, as the container does.
    HRESULT attach(IUnknown* control) { return attach_(control, host_, container_.put()); }

    // Makes the control by programmatic identifier or class identifier (which
    // needs the library registered) and hosts it.
    HRESULT create(const wchar_t* name, com_ptr<IUnknown>& control) {
        return create_(name, host_, nullptr, container_.put(), control.put(), IID_NULL, nullptr);
    }

    // Destroying the window is how the container lets go of its control.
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
    // Loaded and initialised once: its window classes stay registered for the process.
    static const entry_points& container_library() {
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

}  // namespace tav::testing
