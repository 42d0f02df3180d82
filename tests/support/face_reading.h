#pragma once
// What the tests of both controls read back from a face and from the screen.
#include <windows.h>

#include "common/sample_feedback.h"
#include "framework/face.h"

#include <string>

namespace tav::support {

// How an indicator shows: "red hidden", "green shown", ...
inline std::string indicator_text(const face_shape& dot) {
    const COLORREF c = dot.fill_colour();
    const std::string colour = c == indicator_red ? "red" : c == indicator_green ? "green" : "other";
    return colour + (dot.visible() ? " shown" : " hidden");
}

// What the screen says, horizontally.
inline int screen_pixels_per_inch() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace tav::support
