#pragma once
// A 32-bit top-down DIB section with its own memory DC, pre-filled with a
// colour no face uses, so that what a drawing leaves untouched shows.
#include "framework/gdi.h"

#include <windows.h>

namespace tav::testing {

inline constexpr COLORREF untouched = RGB(255, 0, 255);

class canvas {
public:
    canvas(int width, int height) : width_(width), height_(height), dc_(nullptr) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<DWORD*>(bits);
        previous_ = SelectObject(dc_.get(), bitmap_.get());
        const RECT all{0, 0, width, height};
        unique_brush fill(CreateSolidBrush(untouched));
        FillRect(dc_.get(), &all, fill.get());
    }
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;
    ~canvas() { SelectObject(dc_.get(), previous_); }

    HDC dc() const noexcept { return dc_.get(); }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

    COLORREF pixel(int x, int y) const {
        GdiFlush();
        const DWORD bgr = bits_[y * width_ + x];
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }
    // Pixels in [left, right) x [top, bottom) darker than mid grey on every channel.
    int dark_pixels(const RECT& r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = pixel(x, y);
                if (GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64) ++n;
            }
        return n;
    }

private:
    int width_;
    int height_;
    unique_memory_dc dc_;
    unique_bitmap bitmap_;
    DWORD* bits_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace tav::testing
