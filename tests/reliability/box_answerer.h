#pragma once
// Answers every modal message box the thread opens (class #32770) by
// pressing its default button as soon as the box activates, and counts them,
// so that runs which make the controls show boxes never wait for a user.
#include <windows.h>

#include <string>

namespace tav::reliability {

class box_answerer {
public:
    box_answerer() noexcept {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, on_cbt, nullptr, GetCurrentThreadId());
    }
    box_answerer(const box_answerer&) = delete;
    box_answerer& operator=(const box_answerer&) = delete;
    ~box_answerer() {
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }

    bool ready() const noexcept { return hook_ != nullptr; }
    long answered() const noexcept { return answered_; }
    const std::wstring& last_text() const noexcept { return last_text_; }

private:
    static LRESULT CALLBACK on_cbt(int code, WPARAM wparam, LPARAM lparam) noexcept {
        if (code == HCBT_ACTIVATE && current_) {
            const HWND box = reinterpret_cast<HWND>(wparam);
            wchar_t name[16] = {};
            GetClassNameW(box, name, 16);
            // Only this thread's boxes: Wine also calls the hook for another program's.
            if (std::wstring_view(name) == L"#32770" && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId()) {
                ++current_->answered_;
                wchar_t text[256] = {};
                GetDlgItemTextW(box, 0xFFFF, text, 256);
                try {
                    current_->last_text_ = text;
                } catch (...) {
                }
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
            }
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline thread_local box_answerer* current_ = nullptr;
    HHOOK hook_ = nullptr;
    long answered_ = 0;
    std::wstring last_text_;
};

}  // namespace tav::reliability
