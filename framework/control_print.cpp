// WM_PRINT and WM_PRINTCLIENT: captures of the control's window (PrintWindow,
// a form's DrawToBitmap, printing a form by copying the screen) draw the face
// into the DC they give, as the window shows it.
#include "framework/control_base.h"

#include "framework/twips.h"

namespace tav {

LRESULT control_base::print(inside, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    HDC dc = reinterpret_cast<HDC>(wparam);
    if (!dc) return 0;
    const auto flags = static_cast<DWORD>(lparam);
    if (message == WM_PRINT) {
        if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(window)) return 0;
        // The window has no frame and no children: its client area is all there is.
        if (!(flags & PRF_CLIENT)) return 0;
    }
    RECT shown{};
    GetClientRect(window, &shown);
    // What the container clips off (the window's region) does not show.
    RECT region{};
    if (GetWindowRgnBox(window, &region) != ERROR) IntersectRect(&shown, &shown, &region);
    if (!IsRectEmpty(&shown)) face_->draw(dc, {0, 0}, shown, screen_twips_per_pixel());
    return 0;
}

}  // namespace tav
