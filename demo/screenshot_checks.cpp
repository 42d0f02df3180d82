#include "demo/screenshot_checks.h"

#include <cstdio>
#include <memory>
#include <string>

namespace tav::demo {
namespace {

// The width the default GUI font gives the message on this screen.
int text_width(std::wstring_view message) noexcept {
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    HGDIOBJ previous = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(screen, message.data(), static_cast<int>(message.size()), &extent);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return extent.cx;
}

}  // namespace

void screenshot_checks::shot(std::wstring_view file, POINT client_origin) {
    origin_ = client_origin;
    lines_ += L"shot ";
    lines_ += file;
    lines_ += L"\n";
}

void screenshot_checks::pixel(POINT client_point, COLORREF colour, std::wstring_view what) {
    wchar_t line[64];
    std::swprintf(line, 64, L"pixel %ld %ld %02X%02X%02X ", client_point.x + origin_.x, client_point.y + origin_.y,
                  GetRValue(colour), GetGValue(colour), GetBValue(colour));
    lines_ += line;
    lines_ += what;
    lines_ += L"\n";
}

void screenshot_checks::text(RECT client_box, std::wstring_view message, std::wstring_view what) {
    wchar_t line[80];
    std::swprintf(line, 80, L"text %ld %ld %ld %ld %d ", client_box.left + origin_.x, client_box.top + origin_.y,
                  client_box.right - client_box.left, client_box.bottom - client_box.top, text_width(message));
    lines_ += line;
    lines_ += what;
    lines_ += L"\n";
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
