#pragma once
// The demo's top-level window: RegTav on the left, VerTav on the right, each
// in a host window of its natural size at the screen's resolution, a caption
// over each and a status line under both.
#include <windows.h>

#include <string_view>

namespace tav::demo {

// Natural sizes of the two faces, in twips.
inline constexpr SIZE reg_tav_twips{8190, 3765};
inline constexpr SIZE ver_tav_twips{1950, 3795};

class demo_window {
public:
    demo_window() = default;
    demo_window(const demo_window&) = delete;
    demo_window& operator=(const demo_window&) = delete;
    ~demo_window();

    // Creates and shows the window; false when the system refuses.
    bool create();

    HWND frame() const noexcept { return frame_; }
    HWND enrol_host() const noexcept { return enrol_host_; }
    HWND verify_host() const noexcept { return verify_host_; }
    // True once the user has closed the window.
    bool closed() const noexcept { return closed_; }

    void set_status(std::wstring_view text) noexcept;

    // Where a point of a control's face (in twips from its top left corner)
    // appears in the frame's client area, in pixels.
    POINT enrol_point(float x_twips, float y_twips) const noexcept;
    POINT verify_point(float x_twips, float y_twips) const noexcept;
    // How many pixels `twips` take on this screen, horizontally.
    int pixels(float twips) const noexcept;

    // Destroys the window: the container then lets go of both controls.
    void destroy() noexcept;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    POINT face_point(POINT origin, float x_twips, float y_twips) const noexcept;

    HWND frame_ = nullptr;
    HWND enrol_host_ = nullptr;
    HWND verify_host_ = nullptr;
    HWND status_ = nullptr;
    POINT enrol_origin_{};
    POINT verify_origin_{};
    int dpi_x_ = 96;
    int dpi_y_ = 96;
    bool closed_ = false;
};

}  // namespace tav::demo
