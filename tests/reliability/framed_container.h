#pragma once
// Wine's ActiveX container (atl.dll's AtlAxAttachControl) in a child window
// of one main window that lives as long as the process, as a host
// application keeps its main window and makes a container for each control
// it shows. Much cheaper than a new top-level window per control (BENCHMARKS.md,
// "A control's life in a container"), so soak cycles can run by the ten thousand.
#include <windows.h>

#include <unknwn.h>

#include "framework/com_ptr.h"

namespace tav::reliability {

class framed_container {
public:
    framed_container(int width, int height) noexcept {
        const atl_entry& atl = container_library();
        if (!atl.attach || !main_window()) return;
        attach_ = atl.attach;
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, main_window(),
                                  nullptr, nullptr, nullptr);
    }
    framed_container(const framed_container&) = delete;
    framed_container& operator=(const framed_container&) = delete;
    ~framed_container() { close(); }

    bool ready() const noexcept { return window_ != nullptr; }
    HWND window() const noexcept { return window_; }

    // Sites the control in the container's window and activates it in place.
    HRESULT attach(IUnknown* control) noexcept {
        if (!ready()) return E_UNEXPECTED;
        return attach_(control, window_, container_.put());
    }

    // Destroying its window is how the container lets go of the control.
    void close() noexcept {
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
        container_.reset();
    }

    // The main window all containers live in.
    static HWND main_window() noexcept {
        static const HWND frame = CreateWindowExW(0, L"STATIC", L"reliability host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                                  0, 0, 700, 400, nullptr, nullptr, nullptr, nullptr);
        return frame;
    }

private:
    using attach_fn = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);
    struct atl_entry {
        attach_fn attach = nullptr;
    };
    static const atl_entry& container_library() noexcept {
        static const atl_entry loaded = [] {
            atl_entry e;
            HMODULE atl = LoadLibraryW(L"atl.dll");
            using init_fn = BOOL(WINAPI*)();
            auto init = atl ? reinterpret_cast<init_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")))
                            : nullptr;
            if (init && init())
                e.attach = reinterpret_cast<attach_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxAttachControl")));
            return e;
        }();
        return loaded;
    }

    attach_fn attach_ = nullptr;
    HWND window_ = nullptr;
    com_ptr<IUnknown> container_;
};

}  // namespace tav::reliability
