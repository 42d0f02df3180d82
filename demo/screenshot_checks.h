#pragma once
// What each screenshot must show. Each check is judged on the picture in
// memory at once, and written beside the screenshots so that the saved files
// can be judged again (demo/check_screenshots.sh):
//   shot NAME.bmp
//   pixel X Y RRGGBB words...             the pixel's colour
//   text X Y WIDTH HEIGHT INK words...    dark text at the box's left, INK pixels wide
// Coordinates are pixels of the picture, from its top left corner.
#include <windows.h>

#include "demo/screenshot.h"

#include <string>
#include <string_view>

namespace tav::demo {

class screenshot_checks {
public:
    explicit screenshot_checks(std::wstring path) : path_(std::move(path)) {}

    // The picture that the next checks are about.
    void shot(std::wstring_view file);

    // Each answers what is wrong, or "" when the picture shows what it must.
    // colour is laid out 0x00BBGGRR, as the controls use it.
    std::wstring pixel(const screenshot& picture, POINT at, COLORREF colour, std::wstring_view what);
    // A line of `message` in the default GUI font at the top left of `box`.
    std::wstring text(const screenshot& picture, RECT box, std::wstring_view message, std::wstring_view what);

    // Writes what was gathered; false when the file cannot be written.
    bool save() const;

private:
    std::wstring path_;
    std::wstring lines_;
};

}  // namespace tav::demo
