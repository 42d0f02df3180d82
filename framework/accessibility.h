#pragma once
// A control's face as assistive technology reaches it through the control's
// window: the IAccessible that WM_GETOBJECT hands out, and the WinEvents that
// tell of a change without the user moving focus. A new message renames the
// label's child and marks it a live region; an indicator that shows, hides or
// changes colour changes its state; a picture set or cleared changes its
// picture box's value. The objects handed out are disconnected when the
// window or the control goes.
#include <windows.h>

#include "framework/accessible_layout.h"
#include "framework/com_ptr.h"
#include "framework/face.h"

namespace tav {

class accessible_object;

class control_accessibility {
public:
    // Without a layout the window keeps the system's own answer.
    control_accessibility(face& surface, const accessible_layout* layout) noexcept;
    control_accessibility(const control_accessibility&) = delete;
    control_accessibility& operator=(const control_accessibility&) = delete;
    ~control_accessibility();

    // WM_GETOBJECT on the control's window.
    LRESULT answer(HWND window, WPARAM wparam, LPARAM lparam) noexcept;
    // After an element of the face changed (its bounds, as the face reports them).
    void element_changed(HWND window, const twips_rect& area) noexcept;
    // The window is going: every object handed out for it fails from now on.
    void disconnect() noexcept;

private:
    face& face_;
    const accessible_layout* layout_;
    com_ptr<accessible_object> object_;  // for the window that asked last
};

}  // namespace tav
