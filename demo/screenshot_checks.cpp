#include "demo/screenshot_checks.h"

#include <cstdio>
#include <memory>
#include <string>

namespace tav::demo {
namespace {

// How far the ink of a line may be from its advance width, in pixels.
constexpr LONG ink_tolerance = 3;

// The width the default GUI font gives the message on this screen.
LONG text_width(std::wstring_view message) noexcept {
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    HGDIOBJ previous = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(screen, message.data(), static_cast<int>(message.size()), &extent);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return extent.cx;
}

std::wstring hex_colour(COLORREF colour) {
    wchar_t text[8];
    std::swprintf(text, 8, L"%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

}  // namespace

void screenshot_checks::shot(std::wstring_view file) {
    lines_ += L"shot ";
    lines_ += file;
    lines_ += L"\n";
}

std::wstring screenshot_checks::pixel(const screenshot& picture, POINT at, COLORREF colour, std::wstring_view what) {
    lines_ += L"pixel " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) + L" " + hex_colour(colour) + L" ";
    lines_ += what;
    lines_ += L"\n";
    const COLORREF found = picture.pixel(at);
    if (found == colour) return {};
    return std::wstring(what) + L": the pixel at (" + std::to_wstring(at.x) + L", " + std::to_wstring(at.y) + L") is " +
           (found == CLR_INVALID ? std::wstring(L"outside the picture") : hex_colour(found)) + L", not " +
           hex_colour(colour);
}

std::wstring screenshot_checks::text(const screenshot& picture, RECT box, std::wstring_view message,
                                     std::wstring_view what) {
    const LONG expected = text_width(message);
    lines_ += L"text " + std::to_wstring(box.left) + L" " + std::to_wstring(box.top) + L" " +
              std::to_wstring(box.right - box.left) + L" " + std::to_wstring(box.bottom - box.top) + L" " +
              std::to_wstring(expected) + L" ";
    lines_ += what;
    lines_ += L"\n";
    const RECT ink = picture.ink(box);
    const LONG width = ink.right - ink.left;
    if (width > 0 && ink.left - box.left <= 4 && width >= expected - ink_tolerance && width <= expected + ink_tolerance)
        return {};
    return std::wstring(what) + L": the text there is " + std::to_wstring(width) + L" pixels wide, not about " +
           std::to_wstring(expected);
}

bool screenshot_checks::save() const {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path_.c_str(), L"wb"), &std::fclose);
    if (!file) return false;
    const int n = WideCharToMultiByte(CP_UTF8, 0, lines_.data(), static_cast<int>(lines_.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, lines_.data(), static_cast<int>(lines_.size()), bytes.data(), n, nullptr,
                            nullptr);
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && std::fflush(file.get()) == 0;
}

}  // namespace tav::demo
