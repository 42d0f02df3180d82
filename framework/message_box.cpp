#include "framework/message_box.h"

#include <string>

namespace tav {

int message_box(HWND owner, std::wstring_view text, UINT style) noexcept {
    try {
        const std::wstring terminated(text);
        HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
        return MessageBoxW(top, terminated.c_str(), message_box_title, style);
    } catch (...) {
        return 0;
    }
}

}  // namespace tav
