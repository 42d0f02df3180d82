#include "framework/control_window.h"

#include "framework/control_base.h"
#include "framework/gdi.h"
#include "framework/module_file.h"
#include "framework/srw_lock.h"
#include "framework/twips.h"

namespace tav {
namespace {

constexpr wchar_t class_name[] = L"tavlayer control";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// The class is registered while a window of it exists, so that no
// registration outlives the module whose procedure it names.
class window_class {
public:
    static bool acquire() noexcept {
        const srw_lock::hold held(lock);
        if (users == 0) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = &window_procedure;
            wc.hInstance = this_module();
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            wc.lpszClassName = class_name;
            if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
        }
        ++users;
        return true;
    }
    static void release() noexcept {
        const srw_lock::hold held(lock);
        if (users > 0 && --users == 0) UnregisterClassW(class_name, this_module());
    }

private:
    static inline constinit srw_lock lock;
    static inline constinit int users = 0;
};

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* control = reinterpret_cast<control_base*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto handle = [&](inside in) {
        return control_window_procedure(in, *control, window, message, wparam, lparam);
    };
    if (message == WM_NCDESTROY) {
        if (control) enter_message(window, message, wparam, lparam, handle);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
        window_class::release();
        return result;
    }
    if (!control) return DefWindowProcW(window, message, wparam, lparam);
    return enter_message(window, message, wparam, lparam, handle);
}

}  // namespace

HWND create_control_window(HWND parent, const RECT& position, control_base& control) noexcept {
    if (!window_class::acquire()) return nullptr;
    HWND window = CreateWindowExW(0, class_name, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                  position.left, position.top, position.right - position.left,
                                  position.bottom - position.top, parent, nullptr, this_module(), &control);
    if (!window) {
        const DWORD error = GetLastError();
        window_class::release();
        SetLastError(error ? error : ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

LRESULT control_window_procedure(inside in, control_base& control, HWND window, UINT message, WPARAM wparam,
                                 LPARAM lparam) {
    if (message == WM_PRINT || message == WM_PRINTCLIENT) return control.print(in, window, message, wparam, lparam);
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_PAINT:
            control.paint(in, window);
            return 0;
        case WM_NCDESTROY:
            // Also when the container destroys its own window, and ours with it, first.
            control.window_destroyed(window);
            return 0;
        case WM_GETOBJECT:
            return control.accessibility_.answer(window, wparam, lparam);
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

void control_base::window_destroyed(HWND window) noexcept {
    buffer_.reset();  // also when destroy_window() has let go of window_ first
    accessibility_.disconnect();
    if (window_ == window) window_ = nullptr;
}

void control_base::paint(inside, HWND window) {
    const twips_per_pixel scale = screen_twips_per_pixel();
    // At another scale every element has moved: the whole window is stale.
    if (scale.x != painted_scale_.x || scale.y != painted_scale_.y) InvalidateRect(window, nullptr, FALSE);
    const paint_scope paint(window);
    if (!paint.dc()) return;
    painted_scale_ = scale;
    // Only the update region: the box around it is drawn, the region clips the copy.
    const RECT& area = paint.area();
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    // Drawn off screen first, so a repaint does not flicker.
    RECT client{};
    GetClientRect(window, &client);
    HDC buffer = buffer_.get(paint.dc(), client.right, client.bottom);
    if (!buffer) {
        face_->draw(paint.dc(), {0, 0}, area, scale);
        return;
    }
    face_->draw(buffer, {-area.left, -area.top}, {0, 0, width, height}, scale);
    BitBlt(paint.dc(), area.left, area.top, width, height, buffer, 0, 0, SRCCOPY);
}

}  // namespace tav
