// The library's message box, read and closed from a CBT hook the way a user
// would see it: title, text, icon, buttons, owner.
#include "framework/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace tav {
namespace {

struct seen_box {
    std::wstring title;
    std::wstring text;
    HICON icon = nullptr;
    bool ok_button = false;
    bool cancel_button = false;
    HWND owner = nullptr;
};

seen_box seen;
HHOOK hook = nullptr;

LRESULT CALLBACK watch(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wparam);
        wchar_t name[64] = {};
        GetClassNameW(box, name, 64);
        // Only this thread's boxes: Wine also calls the hook for another program's.
        if (std::wstring(name) == L"#32770" && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId()) {
            wchar_t buffer[256] = {};
            GetWindowTextW(box, buffer, 256);
            seen.title = buffer;
            GetDlgItemTextW(box, 0xFFFF, buffer, 256);
            seen.text = buffer;
            HWND icon = GetDlgItem(box, 1088);
            seen.icon = icon ? reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)) : nullptr;
            seen.ok_button = GetDlgItem(box, IDOK) != nullptr;
            seen.cancel_button = GetDlgItem(box, IDCANCEL) != nullptr;
            seen.owner = GetWindow(box, GW_OWNER);
            HWND ok = GetDlgItem(box, IDOK);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
        }
    }
    return CallNextHookEx(hook, code, wparam, lparam);
}

class MessageBox : public ::testing::Test {
protected:
    void SetUp() override {
        seen = {};
        hook = SetWindowsHookExW(WH_CBT, &watch, nullptr, GetCurrentThreadId());
    }
    void TearDown() override { UnhookWindowsHookEx(hook); }
};

TEST_F(MessageBox, ShowsTheTextUnderTheLibrarysTitleWithTheStopSignForStyle16) {
    EXPECT_EQ(message_box(nullptr, L"Value to Big", MB_OK | MB_ICONHAND), IDOK);
    EXPECT_EQ(seen.title, L"tavlayer");
    EXPECT_EQ(seen.text, L"Value to Big");
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND)));
    EXPECT_TRUE(seen.ok_button);
}

TEST_F(MessageBox, Style0HasOnlyAnOkButtonAndNoIcon) {
    EXPECT_EQ(message_box(nullptr, L"-5", 0), IDOK);
    EXPECT_EQ(seen.text, L"-5");
    EXPECT_EQ(seen.icon, nullptr);
    EXPECT_TRUE(seen.ok_button);
}

TEST_F(MessageBox, IsOwnedByTheTopLevelWindowOfAControlsChildWindow) {
    HWND top = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, nullptr, nullptr,
                                 nullptr);
    EXPECT_EQ(message_box(child, L"5", 0), IDOK);
    EXPECT_EQ(seen.owner, top);
    DestroyWindow(top);
}

TEST_F(MessageBox, TextWithoutTerminatorIsShownAsGiven) {
    const std::wstring_view part = std::wstring_view(L"12345").substr(0, 3);
    EXPECT_EQ(message_box(nullptr, part, 0), IDOK);
    EXPECT_EQ(seen.text, L"123");
}

}  // namespace
}  // namespace tav
