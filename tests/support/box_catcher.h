#pragma once
// Catches the modal message boxes this thread opens, as a user would meet
// them: a WH_CBT hook sees each box activate, writes down its title, text,
// icon, buttons and owner, and presses OK.
//
//   box_catcher boxes;
//   control->put_SetPriority(7);
//   ASSERT_EQ(boxes.seen().size(), 1u);
//   EXPECT_EQ(boxes.seen()[0].text, L"Value to Big");
#include <windows.h>

#include <string>
#include <vector>

namespace tav::support {

struct seen_box {
    HWND window = nullptr;
    std::wstring title;
    std::wstring text;
    HICON icon = nullptr;  // what the box shows beside the text
    int buttons = 0;
    bool ok_button = false;
    HWND owner = nullptr;
};

class box_catcher {
public:
    box_catcher() noexcept {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, &watch, nullptr, GetCurrentThreadId());
    }
    box_catcher(const box_catcher&) = delete;
    box_catcher& operator=(const box_catcher&) = delete;
    ~box_catcher() {
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }

    bool hooked() const noexcept { return hook_ != nullptr; }
    const std::vector<seen_box>& seen() const noexcept { return seen_; }
    void forget() { seen_.clear(); }

    // The box the thread showed last is gone: the call that showed it waited for it.
    bool all_closed() const {
        for (const seen_box& box : seen_)
            if (IsWindow(box.window)) return false;
        return true;
    }

    static HICON stop_sign() { return LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND)); }

private:
    static LRESULT CALLBACK watch(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HCBT_ACTIVATE && current_) current_->caught(reinterpret_cast<HWND>(wparam));
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static std::wstring text_of(HWND window) {
        wchar_t buffer[512] = {};
        GetWindowTextW(window, buffer, 512);
        return buffer;
    }

    void caught(HWND box) {
        // Wine calls the hook for another program's box that takes the
        // activation too: only this thread's own boxes are the control's.
        if (GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId()) return;
        wchar_t name[64] = {};
        GetClassNameW(box, name, 64);
        if (std::wstring(name) != L"#32770") return;
        for (const seen_box& known : seen_)
            if (known.window == box) return;  // activated again
        seen_box b;
        b.window = box;
        b.title = text_of(box);
        if (HWND text = GetDlgItem(box, 0xFFFF)) b.text = text_of(text);
        if (HWND icon = GetDlgItem(box, 1088)) b.icon = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t kind[32] = {};
            GetClassNameW(child, kind, 32);
            // The box itself is not shown yet: read the child's own style.
            const bool shown = (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
            if (std::wstring(kind) == L"Button" && shown) ++b.buttons;
        }
        HWND ok = GetDlgItem(box, IDOK);
        b.ok_button = ok != nullptr;
        b.owner = GetWindow(box, GW_OWNER);
        seen_.push_back(b);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    }

    static inline thread_local box_catcher* current_ = nullptr;
    HHOOK hook_ = nullptr;
    std::vector<seen_box> seen_;
};

}  // namespace tav::support
