#include "demo/demo_window.h"

#include <cmath>
#include <string>

namespace tav::demo {
namespace {

constexpr wchar_t class_name[] = L"tavdemo.frame";

int scaled(int pixels_at_96, int dpi) noexcept { return MulDiv(pixels_at_96, dpi, 96); }

int twips_to_pixels(float twips, int dpi) noexcept { return static_cast<int>(std::lround(twips * dpi / 1440.0f)); }

HWND child(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int x, int y, int width,
           int height) noexcept {
    HWND window = CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return window;
}

}  // namespace

demo_window::~demo_window() { destroy(); }

bool demo_window::create() {
    static const bool registered = [] {
        WNDCLASSEXW description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = &demo_window::procedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        description.lpszClassName = class_name;
        return RegisterClassExW(&description) != 0;
    }();
    if (!registered) return false;
    HDC screen = GetDC(nullptr);
    if (screen) {
        dpi_x_ = GetDeviceCaps(screen, LOGPIXELSX);
        dpi_y_ = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    const int margin = scaled(16, dpi_x_);
    const int gap = scaled(24, dpi_x_);
    const int caption = scaled(20, dpi_y_);
    const SIZE reg{twips_to_pixels(reg_tav_twips.cx, dpi_x_), twips_to_pixels(reg_tav_twips.cy, dpi_y_)};
    const SIZE ver{twips_to_pixels(ver_tav_twips.cx, dpi_x_), twips_to_pixels(ver_tav_twips.cy, dpi_y_)};
    enrol_origin_ = {margin, margin + caption};
    verify_origin_ = {margin + reg.cx + gap, margin + caption};
    const int status_top = enrol_origin_.y + (reg.cy > ver.cy ? reg.cy : ver.cy) + scaled(12, dpi_y_);
    const int width = verify_origin_.x + ver.cx + margin;
    const int height = status_top + caption + margin;

    RECT outer{0, 0, width, height};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    frame_ = CreateWindowExW(0, class_name, L"tavlayer demo: RegTav and VerTav", style, 20, 20,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    if (!frame_) return false;

    child(frame_, L"STATIC", L"RegTav: enrol a finger (four good samples)", 0, margin, margin, reg.cx, caption);
    child(frame_, L"STATIC", L"VerTav: verify", 0, verify_origin_.x, margin, ver.cx + margin, caption);
    enrol_host_ = child(frame_, L"STATIC", L"", WS_CLIPSIBLINGS, enrol_origin_.x, enrol_origin_.y, reg.cx, reg.cy);
    verify_host_ = child(frame_, L"STATIC", L"", WS_CLIPSIBLINGS, verify_origin_.x, verify_origin_.y, ver.cx, ver.cy);
    status_ = child(frame_, L"STATIC", L"", SS_LEFTNOWORDWRAP, margin, status_top, width - 2 * margin, caption);
    if (!enrol_host_ || !verify_host_ || !status_) return false;
    ShowWindow(frame_, SW_SHOWNORMAL);
    SetForegroundWindow(frame_);
    UpdateWindow(frame_);
    return true;
}

void demo_window::set_status(std::wstring_view text) noexcept {
    if (!status_) return;
    try {
        SetWindowTextW(status_, std::wstring(text).c_str());
    } catch (...) {
    }
}

POINT demo_window::face_point(POINT origin, float x_twips, float y_twips) const noexcept {
    return {origin.x + twips_to_pixels(x_twips, dpi_x_), origin.y + twips_to_pixels(y_twips, dpi_y_)};
}

POINT demo_window::enrol_point(float x_twips, float y_twips) const noexcept {
    return face_point(enrol_origin_, x_twips, y_twips);
}

POINT demo_window::verify_point(float x_twips, float y_twips) const noexcept {
    return face_point(verify_origin_, x_twips, y_twips);
}

int demo_window::pixels(float twips) const noexcept { return twips_to_pixels(twips, dpi_x_); }

void demo_window::destroy() noexcept {
    if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
    frame_ = enrol_host_ = verify_host_ = status_ = nullptr;
}

LRESULT CALLBACK demo_window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<demo_window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_CTLCOLORSTATIC:
            // Captions and status on the window's own background.
            SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_CLOSE:
            if (self) self->closed_ = true;
            DestroyWindow(window);
            return 0;
        case WM_NCDESTROY:
            if (self && self->frame_ == window) self->frame_ = self->enrol_host_ = self->verify_host_ = self->status_ = nullptr;
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tav::demo
