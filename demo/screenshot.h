#pragma once
// A screenshot of a window's client area, children included, as it is
// painted, saved as a 24-bit BMP.
#include <windows.h>

#include <string>

namespace tav::demo {

struct screenshot_info {
    POINT client_origin;  // where the window's client area starts in the picture
    SIZE size;
};

// Repaints the window and its children, then copies what they painted.
HRESULT save_screenshot(HWND window, const std::wstring& path, screenshot_info& info) noexcept;

}  // namespace tav::demo
