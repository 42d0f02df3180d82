#include "tests/script_host/message_wait.h"

namespace tav::script {

void wait_with_messages(DWORD milliseconds, const bool& stop) noexcept {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // for whoever runs the outer loop
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (stop) return;
        }
        const ULONGLONG now = GetTickCount64();
        if (stop || now >= deadline) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}  // namespace tav::script
