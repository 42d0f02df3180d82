#include "framework/picture_rendering.h"

#include "framework/gdi.h"

#include <olectl.h>

#include <algorithm>
#include <vector>

namespace tav {
namespace {

// 32-bit rows bottom up, the picture's own pixels or its drawing.
struct dib_pixels {
    BITMAPINFO info{};
    std::vector<RGBQUAD> bits;
};

void describe(dib_pixels& pixels, LONG width, LONG height) {
    auto& header = pixels.info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom up
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    pixels.bits.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Said, not left to be worked out: a metafile records as many bytes as this.
    header.biSizeImage = static_cast<DWORD>(pixels.bits.size() * sizeof(RGBQUAD));
}

// A bitmap's pixels at its own size.
bool bitmap_pixels(HBITMAP bitmap, dib_pixels& pixels) {
    BITMAP shape{};
    if (!GetObjectW(bitmap, sizeof shape, &shape) || shape.bmWidth <= 0 || shape.bmHeight <= 0) return false;
    describe(pixels, shape.bmWidth, shape.bmHeight);
    const unique_memory_dc dc(nullptr);
    return dc && GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(shape.bmHeight), pixels.bits.data(),
                           &pixels.info, DIB_RGB_COLORS) == shape.bmHeight;
}

// Any other picture drawn in memory at the area's size (at most a size a
// screen holds; the DIB is stretched beyond it), on the surface's colour.
bool drawn_pixels(IPicture* picture, LONG width, LONG height, dib_pixels& pixels) {
    OLE_XSIZE_HIMETRIC source_width = 0;
    OLE_YSIZE_HIMETRIC source_height = 0;
    if (FAILED(picture->get_Width(&source_width)) || FAILED(picture->get_Height(&source_height))) return false;
    constexpr LONG largest = 2048;
    width = std::clamp<LONG>(width, 1, largest);
    height = std::clamp<LONG>(height, 1, largest);
    describe(pixels, width, height);
    const unique_memory_dc dc(nullptr);
    void* bits = nullptr;
    const unique_bitmap canvas(CreateDIBSection(dc.get(), &pixels.info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !canvas || !bits) return false;
    {
        const selection selected(dc.get(), canvas.get());
        const RECT all{0, 0, width, height};
        FillRect(dc.get(), &all, GetSysColorBrush(COLOR_BTNFACE));
        picture->Render(dc.get(), 0, 0, width, height, 0, source_height, source_width, -source_height, nullptr);
        GdiFlush();
    }
    std::copy_n(static_cast<const RGBQUAD*>(bits), pixels.bits.size(), pixels.bits.data());
    return true;
}

void render_into_metafile(HDC dc, IPicture* picture, const RECT& area) {
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    if (FAILED(picture->get_Type(&type)) || FAILED(picture->get_Handle(&handle)) || !handle) return;
    dib_pixels pixels;
    // OLE hands out 32 bits of a handle; widen it as the system does.
    const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
    const bool ready = type == PICTYPE_BITMAP ? bitmap_pixels(bitmap, pixels)
                                              : drawn_pixels(picture, width, height, pixels);
    if (!ready) return;
    const auto& header = pixels.info.bmiHeader;
    StretchDIBits(dc, area.left, area.top, width, height, 0, 0, header.biWidth, header.biHeight,
                  pixels.bits.data(), &pixels.info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

void render_picture(HDC dc, IPicture* picture, const RECT& area) noexcept {
    if (GetObjectType(dc) == OBJ_METADC) {
        try {
            render_into_metafile(dc, picture, area);
        } catch (...) {
            // No memory for the pixels: the box stays empty in the metafile.
        }
        return;
    }
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    if (FAILED(picture->get_Width(&width)) || FAILED(picture->get_Height(&height))) return;
    const saved_dc_state state(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    // HIMETRIC runs upwards: the source starts at the picture's bottom edge.
    picture->Render(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0, height, width,
                    -height, nullptr);
}

}  // namespace tav
