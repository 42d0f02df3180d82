#pragma once
// Owners for GDI objects and device-context state: every handle a drawing
// routine makes is given back on every path.
#include <windows.h>

#include "framework/unique_handle.h"

namespace tav {

// A pen, brush, font, bitmap or region made by the caller (not a stock object).
template <class Handle>
using unique_gdi = unique_handle<closed_by<Handle, DeleteObject>>;

using unique_pen = unique_gdi<HPEN>;
using unique_brush = unique_gdi<HBRUSH>;
using unique_font = unique_gdi<HFONT>;
using unique_bitmap = unique_gdi<HBITMAP>;
using unique_region = unique_gdi<HRGN>;

// A memory device context (CreateCompatibleDC).
class unique_memory_dc : public unique_handle<closed_by<HDC, DeleteDC>> {
public:
    explicit unique_memory_dc(HDC compatible_with) noexcept : unique_handle(CreateCompatibleDC(compatible_with)) {}
};

// An off-screen bitmap in a memory DC, kept from one paint to the next so that
// a small repaint does not make and free a bitmap the size of the window.
class back_buffer {
public:
    back_buffer() noexcept = default;
    back_buffer(const back_buffer&) = delete;
    back_buffer& operator=(const back_buffer&) = delete;
    ~back_buffer() { reset(); }

    // A DC of at least width x height pixels, compatible with `like`; null when
    // GDI cannot make one.
    HDC get(HDC like, int width, int height) noexcept {
        if (dc_ && width <= size_.cx && height <= size_.cy) return dc_;
        reset();
        dc_ = CreateCompatibleDC(like);
        bitmap_ = dc_ ? CreateCompatibleBitmap(like, width, height) : nullptr;
        if (!bitmap_) {
            reset();
            return nullptr;
        }
        previous_ = SelectObject(dc_, bitmap_);
        size_ = {width, height};
        return dc_;
    }
    void reset() noexcept {
        if (dc_ && previous_) SelectObject(dc_, previous_);  // the bitmap out before it goes
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
        dc_ = nullptr;
        bitmap_ = nullptr;
        previous_ = nullptr;
        size_ = {};
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    SIZE size_{};
};

// Selects an object into a DC for one scope and puts the previous one back.
class selection {
public:
    selection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    selection(const selection&) = delete;
    selection& operator=(const selection&) = delete;
    ~selection() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Saves a DC's whole state (clip region, colours, modes) for one scope.
class saved_dc_state {
public:
    explicit saved_dc_state(HDC dc) noexcept : dc_(dc), id_(SaveDC(dc)) {}
    saved_dc_state(const saved_dc_state&) = delete;
    saved_dc_state& operator=(const saved_dc_state&) = delete;
    ~saved_dc_state() {
        if (id_) RestoreDC(dc_, id_);
    }

private:
    HDC dc_;
    int id_;
};

// BeginPaint / EndPaint.
class paint_scope {
public:
    explicit paint_scope(HWND window) noexcept : window_(window) { dc_ = BeginPaint(window, &paint_); }
    paint_scope(const paint_scope&) = delete;
    paint_scope& operator=(const paint_scope&) = delete;
    ~paint_scope() { EndPaint(window_, &paint_); }
    HDC dc() const noexcept { return dc_; }
    const RECT& area() const noexcept { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

}  // namespace tav
