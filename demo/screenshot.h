#pragma once
// A screenshot of a window's client area, children included, as they are
// painted: kept in memory to be judged, and saved as a 24-bit BMP.
#include <windows.h>

#include <string>
#include <vector>

namespace tav::demo {

class screenshot {
public:
    // Repaints the window and its children, then copies what they painted.
    HRESULT take(HWND window) noexcept;
    HRESULT save_bmp(const std::wstring& path) const noexcept;

    SIZE size() const noexcept { return size_; }
    // Colour laid out 0x00BBGGRR; CLR_INVALID outside the picture.
    COLORREF pixel(POINT at) const noexcept;
    // The smallest box around the dark pixels (text) inside `area`; empty when none.
    RECT ink(RECT area) const noexcept;

private:
    SIZE size_{};
    DWORD stride_ = 0;
    std::vector<BYTE> rows_;  // bottom-up, BGR, each row padded to four bytes
};

}  // namespace tav::demo
