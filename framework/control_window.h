#pragma once
// The child window a control shows its face in while in-place active.
#include <windows.h>

#include "framework/boundary.h"

namespace tav {

class control_base;

// A visible child of parent at position (parent's client coordinates) that
// paints control's face. Null, with the thread's last error, on failure.
HWND create_control_window(HWND parent, const RECT& position, control_base& control) noexcept;

// The messages of such a window that the control answers; the window's
// procedure calls it inside the boundary (enter_message).
LRESULT control_window_procedure(inside, control_base& control, HWND window, UINT message, WPARAM wparam,
                                 LPARAM lparam);

}  // namespace tav
