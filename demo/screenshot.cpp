#include "demo/screenshot.h"

#include "demo/errors.h"

#include <cstring>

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

// A handle given back by Close when it goes; a null handle, or a file's
// INVALID_HANDLE_VALUE, is none.
template <class Handle, auto Close>
class owned {
public:
    explicit owned(Handle h) noexcept : h_(h) {}
    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;
    ~owned() {
        if (*this) Close(h_);
    }
    Handle get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ && h_ != INVALID_HANDLE_VALUE; }

private:
    Handle h_;
};
using unique_bitmap = owned<HBITMAP, DeleteObject>;
using unique_memory_dc = owned<HDC, DeleteDC>;
using unique_file = owned<HANDLE, CloseHandle>;

// Selects an object into a DC for one scope and puts the previous one back.
class selection {
public:
    selection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    selection(const selection&) = delete;
    selection& operator=(const selection&) = delete;
    ~selection() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

HRESULT last_error(const wchar_t* what) noexcept { return raise(HRESULT_FROM_WIN32(GetLastError()), what); }

BITMAPINFOHEADER header_for(SIZE size, DWORD bytes) noexcept {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = size.cx;
    header.biHeight = size.cy;  // positive: bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = bytes;
    return header;
}

// Dark enough to be text on the light faces.
bool dark(COLORREF colour) noexcept {
    return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 3 * 128;
}

}  // namespace

HRESULT screenshot::take(HWND window) noexcept {
    return guarded([&] {
        if (!IsWindow(window)) return raise(E_HANDLE, L"There is no window to take a picture of");
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        GdiFlush();
        RECT client{};
        GetClientRect(window, &client);
        const SIZE size{client.right, client.bottom};
        const DWORD stride = ((static_cast<DWORD>(size.cx) * 3 + 3) / 4) * 4;
        BITMAPINFOHEADER header = header_for(size, stride * static_cast<DWORD>(size.cy));

        const window_dc painted(window);
        if (!painted.get()) return last_error(L"The window cannot be read");
        void* bits = nullptr;
        unique_bitmap picture(CreateDIBSection(painted.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                               &bits, nullptr, 0));
        if (!picture || !bits) return last_error(L"There is no memory for the screenshot");
        const unique_memory_dc memory(CreateCompatibleDC(painted.get()));
        if (!memory) return last_error(L"There is no memory for the screenshot");
        {
            const selection into(memory.get(), picture.get());
            if (!BitBlt(memory.get(), 0, 0, size.cx, size.cy, painted.get(), 0, 0, SRCCOPY))
                return last_error(L"The window cannot be copied");
        }
        GdiFlush();
        const BYTE* first = static_cast<const BYTE*>(bits);
        rows_.assign(first, first + header.biSizeImage);
        size_ = size;
        stride_ = stride;
        return S_OK;
    });
}

HRESULT screenshot::save_bmp(const std::wstring& path) const noexcept {
    const BITMAPINFOHEADER header = header_for(size_, static_cast<DWORD>(rows_.size()));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(rows_.size());
    unique_file out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return last_error(L"The screenshot cannot be written");
    DWORD written = 0;
    if (!WriteFile(out.get(), &file, sizeof file, &written, nullptr) ||
        !WriteFile(out.get(), &header, sizeof header, &written, nullptr) ||
        !WriteFile(out.get(), rows_.data(), static_cast<DWORD>(rows_.size()), &written, nullptr))
        return last_error(L"The screenshot cannot be written");
    return S_OK;
}

COLORREF screenshot::pixel(POINT at) const noexcept {
    if (at.x < 0 || at.y < 0 || at.x >= size_.cx || at.y >= size_.cy) return CLR_INVALID;
    const BYTE* p = rows_.data() + static_cast<size_t>(size_.cy - 1 - at.y) * stride_ + static_cast<size_t>(at.x) * 3;
    return RGB(p[2], p[1], p[0]);
}

RECT screenshot::ink(RECT area) const noexcept {
    RECT found{area.right, area.bottom, area.left, area.top};
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            const COLORREF colour = pixel({x, y});
            if (colour == CLR_INVALID || !dark(colour)) continue;
            if (x < found.left) found.left = x;
            if (y < found.top) found.top = y;
            if (x + 1 > found.right) found.right = x + 1;
            if (y + 1 > found.bottom) found.bottom = y + 1;
        }
    }
    if (found.right <= found.left) return {area.left, area.top, area.left, area.top};
    return found;
}

}  // namespace tav::demo
