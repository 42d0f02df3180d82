#pragma once
// What each screenshot must show, written beside the screenshots for the
// test that reads them back (demo/check_screenshots.sh):
//   shot NAME.bmp
//   pixel X Y RRGGBB words...        the pixel's colour
//   text X Y WIDTH HEIGHT INK words...  dark text in that box, INK pixels wide
// Coordinates are pixels of the picture, from its top left corner.
#include <windows.h>

#include <string>
#include <string_view>

namespace tav::demo {

class screenshot_checks {
public:
    explicit screenshot_checks(std::wstring path) : path_(std::move(path)) {}

    // The picture that the next lines are about, and where the frame's
    // client area starts in it.
    void shot(std::wstring_view file, POINT client_origin);
    // colour laid out 0x00BBGGRR, as the controls use it.
    void pixel(POINT client_point, COLORREF colour, std::wstring_view what);
    // A line of text in the default GUI font at the top left of `client_box`.
    void text(RECT client_box, std::wstring_view message, std::wstring_view what);

    // Writes what was gathered; false when the file cannot be written.
    bool save() const;

private:
    std::wstring path_;
    std::wstring lines_;
    POINT origin_{};
};

}  // namespace tav::demo
