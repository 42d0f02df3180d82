#pragma once
// What a control looks like: it draws itself through IViewObject::Draw into a
// 32-bit DIB section (no window, no display needed) pre-filled with a colour
// no face uses, and the test reads pixels at places given in twips.
//
//   pixel_probe shot(control.get(), 546, 251);   // drawn at once
//   EXPECT_EQ(shot.at_centre(dot_bounds, 15), indicator_green);
//   EXPECT_GT(shot.count_unlike(inside_of_box, shot.surface_colour()), 1000);
#include <windows.h>

#include <oleidl.h>

#include "framework/com_ptr.h"
#include "framework/gdi.h"

namespace tav::support {

inline constexpr COLORREF never_drawn = RGB(255, 0, 255);

// A rectangle in twips, as a face lays its elements out.
struct twips_box {
    float left;
    float top;
    float width;
    float height;
};

// A top-down 32-bit DIB section with a memory DC of its own, read a pixel at
// a time; what the tests draw or copy into is read back through it.
class dib_surface {
public:
    dib_surface(int width, int height) : width_(width), height_(height), dc_(nullptr) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (dc_ && bitmap_) bits_ = static_cast<const DWORD*>(bits);
    }
    dib_surface(const dib_surface&) = delete;
    dib_surface& operator=(const dib_surface&) = delete;

    bool ready() const noexcept { return bits_ != nullptr; }
    HDC dc() const noexcept { return dc_.get(); }
    HBITMAP bitmap() const noexcept { return bitmap_.get(); }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

    COLORREF at(int x, int y) const {
        if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
        const DWORD bgr = bits_[y * width_ + x];
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }

private:
    int width_;
    int height_;
    unique_memory_dc dc_;
    unique_bitmap bitmap_;
    const DWORD* bits_ = nullptr;
};

class pixel_probe {
public:
    pixel_probe(IUnknown* control, int width, int height) : surface_(width, height) {
        if (!surface_.ready()) return;
        previous_ = SelectObject(surface_.dc(), surface_.bitmap());
        const RECT all{0, 0, width, height};
        const unique_brush fill(CreateSolidBrush(never_drawn));
        FillRect(surface_.dc(), &all, fill.get());
        com_ptr<IViewObject> view;
        if (!control || FAILED(control->QueryInterface(IID_IViewObject, view.put_void()))) return;
        const RECTL bounds{0, 0, width, height};
        drawn_ = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, surface_.dc(), &bounds, nullptr, nullptr, 0);
        GdiFlush();
    }
    pixel_probe(const pixel_probe&) = delete;
    pixel_probe& operator=(const pixel_probe&) = delete;
    ~pixel_probe() {
        if (previous_) SelectObject(surface_.dc(), previous_);  // before the bitmap goes
    }

    // What IViewObject::Draw answered.
    HRESULT drawn() const noexcept { return drawn_; }
    int width() const noexcept { return surface_.width(); }
    int height() const noexcept { return surface_.height(); }
    COLORREF at(int x, int y) const { return surface_.at(x, y); }

    // The pixel at the centre of a box laid out in twips, at per_pixel twips per pixel.
    COLORREF at_centre(const twips_box& box, float per_pixel) const {
        return at(static_cast<int>((box.left + box.width / 2) / per_pixel),
                  static_cast<int>((box.top + box.height / 2) / per_pixel));
    }

    // The pixels of a box in twips, less `inset` pixels on every side (borders, rounding).
    static RECT inside(const twips_box& box, float per_pixel, int inset) {
        return {static_cast<LONG>(box.left / per_pixel) + inset, static_cast<LONG>(box.top / per_pixel) + inset,
                static_cast<LONG>((box.left + box.width) / per_pixel) - inset,
                static_cast<LONG>((box.top + box.height) / per_pixel) - inset};
    }

    // Pixels in r that are not `colour`.
    int count_unlike(const RECT& r, COLORREF colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (at(x, y) != colour) ++n;
        return n;
    }
    // Pixels in r darker than mid grey on every channel (text, a picture's ridges).
    int count_dark(const RECT& r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = at(x, y);
                if (c != CLR_INVALID && GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96) ++n;
            }
        return n;
    }

    // The colour under the top left corner, where every face shows its surface.
    COLORREF surface_colour() const { return at(2, 2); }

private:
    dib_surface surface_;
    HGDIOBJ previous_ = nullptr;
    HRESULT drawn_ = E_FAIL;
};

}  // namespace tav::support
