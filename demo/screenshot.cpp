#include "demo/screenshot.h"

#include "framework/error.h"
#include "framework/gdi.h"

#include <vector>

namespace tav::demo {
namespace {

class window_dc {
public:
    explicit window_dc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;
    ~window_dc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    HDC get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

class unique_file {
public:
    explicit unique_file(HANDLE h) noexcept : h_(h) {}
    unique_file(const unique_file&) = delete;
    unique_file& operator=(const unique_file&) = delete;
    ~unique_file() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    HANDLE get() const noexcept { return h_; }

private:
    HANDLE h_;
};

HRESULT last_error(const wchar_t* what) noexcept { return raise(HRESULT_FROM_WIN32(GetLastError()), what); }

// Bottom-up rows of 24-bit pixels, each padded to four bytes, as BMP keeps them.
HRESULT write_bmp(const std::wstring& path, const BITMAPINFOHEADER& header, const void* bits, DWORD size) noexcept {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + size;
    unique_file out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out.get() == INVALID_HANDLE_VALUE) return last_error(L"The screenshot cannot be written");
    DWORD written = 0;
    if (!WriteFile(out.get(), &file, sizeof file, &written, nullptr) ||
        !WriteFile(out.get(), &header, sizeof header, &written, nullptr) ||
        !WriteFile(out.get(), bits, size, &written, nullptr))
        return last_error(L"The screenshot cannot be written");
    return S_OK;
}

}  // namespace

HRESULT save_screenshot(HWND window, const std::wstring& path, screenshot_info& info) noexcept {
    if (!IsWindow(window)) return raise(E_HANDLE, L"There is no window to take a picture of");
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    RECT client{};
    GetClientRect(window, &client);
    info.client_origin = {0, 0};
    info.size = {client.right, client.bottom};

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = info.size.cx;
    header.biHeight = info.size.cy;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD stride = ((static_cast<DWORD>(info.size.cx) * 3 + 3) / 4) * 4;
    const DWORD size = stride * static_cast<DWORD>(info.size.cy);
    header.biSizeImage = size;

    const window_dc painted(window);
    if (!painted.get()) return last_error(L"The window cannot be read");
    void* bits = nullptr;
    unique_bitmap picture(
        CreateDIBSection(painted.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture || !bits) return last_error(L"There is no memory for the screenshot");
    const unique_memory_dc memory(painted.get());
    if (!memory) return last_error(L"There is no memory for the screenshot");
    {
        const selection into(memory.get(), picture.get());
        if (!BitBlt(memory.get(), 0, 0, info.size.cx, info.size.cy, painted.get(), 0, 0, SRCCOPY))
            return last_error(L"The window cannot be copied");
    }
    GdiFlush();
    return write_bmp(path, header, bits, size);
}

}  // namespace tav::demo
