#include "verify/picture_file.h"

#include "framework/com_ptr.h"
#include "framework/error.h"
#include "framework/gdi.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace tav::verify {
namespace {

constexpr WORD bits_per_pixel = 24;
constexpr DWORD headers_size = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
constexpr LONG pixels_per_metre = 3780;  // 96 pixels per inch

// 24-bit rows bottom up, each padded to a multiple of four bytes.
struct pixel_rows {
    LONG width = 0;
    LONG height = 0;
    std::vector<std::uint8_t> bits;
};

BITMAPINFOHEADER rows_header(LONG width, LONG height, DWORD image_size) noexcept {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // positive: bottom up
    header.biPlanes = 1;
    header.biBitCount = bits_per_pixel;
    header.biCompression = BI_RGB;
    header.biSizeImage = image_size;
    header.biXPelsPerMeter = pixels_per_metre;
    header.biYPelsPerMeter = pixels_per_metre;
    return header;
}

// Room for width x height pixels, or overflow when the file could not say its own size.
HRESULT make_rows(LONG width, LONG height, pixel_rows& rows) {
    if (width <= 0 || height <= 0) return raise(E_INVALIDARG, L"The picture has no pixels");
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t image = stride * static_cast<std::uint64_t>(height);
    if (image > std::numeric_limits<DWORD>::max() - headers_size) return raise(error_kind::overflow);
    rows.width = width;
    rows.height = height;
    rows.bits.assign(static_cast<std::size_t>(image), 0);
    return S_OK;
}

// A bitmap's own pixels, converted to 24 bits.
HRESULT bitmap_rows(HBITMAP bitmap, pixel_rows& rows) {
    BITMAP shape{};
    if (!GetObjectW(bitmap, sizeof shape, &shape)) return raise(E_INVALIDARG, L"The picture's bitmap cannot be read");
    TAV_RETURN_IF_FAILED(make_rows(shape.bmWidth, shape.bmHeight, rows));
    BITMAPINFO info{};
    info.bmiHeader = rows_header(rows.width, rows.height, static_cast<DWORD>(rows.bits.size()));
    const unique_memory_dc dc(nullptr);
    if (!dc || GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(rows.height), rows.bits.data(), &info,
                         DIB_RGB_COLORS) != rows.height)
        return raise(E_FAIL, L"The picture's pixels cannot be read");
    return S_OK;
}

// Any other picture drawn at its own size, at the screen's resolution, on white.
HRESULT rendered_rows(IPicture* picture, pixel_rows& rows) {
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    TAV_RETURN_IF_FAILED(propagate([&] { return picture->get_Width(&width); }));
    TAV_RETURN_IF_FAILED(propagate([&] { return picture->get_Height(&height); }));
    const unique_memory_dc dc(nullptr);
    if (!dc) return raise(E_OUTOFMEMORY, L"Out of memory");
    const LONG pixels_x = MulDiv(width, GetDeviceCaps(dc.get(), LOGPIXELSX), 2540);
    const LONG pixels_y = MulDiv(height, GetDeviceCaps(dc.get(), LOGPIXELSY), 2540);
    TAV_RETURN_IF_FAILED(make_rows(pixels_x, pixels_y, rows));

    BITMAPINFO info{};
    info.bmiHeader = rows_header(rows.width, rows.height, 0);
    void* bits = nullptr;
    const unique_bitmap canvas(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!canvas || !bits) return raise(E_OUTOFMEMORY, L"Out of memory");
    {
        const selection selected(dc.get(), canvas.get());
        const RECT all{0, 0, rows.width, rows.height};
        FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TAV_RETURN_IF_FAILED(
            propagate([&] {
                return picture->Render(dc.get(), 0, 0, rows.width, rows.height, 0, height, width, -height, nullptr);
            }));
        GdiFlush();
    }
    std::memcpy(rows.bits.data(), bits, rows.bits.size());
    return S_OK;
}

void append(std::vector<std::uint8_t>& file, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    file.insert(file.end(), bytes, bytes + size);
}

}  // namespace

HRESULT bmp_file_bytes(IPictureDisp* picture_disp, std::vector<std::uint8_t>& file) noexcept {
    file.clear();
    if (!picture_disp) return S_FALSE;
    return guarded([&] {
        com_ptr<IPicture> picture;
        if (FAILED(picture_disp->QueryInterface(IID_IPicture, picture.put_void())))
            return raise(error_kind::type_mismatch);
        SHORT type = PICTYPE_NONE;
        OLE_HANDLE handle = 0;
        TAV_RETURN_IF_FAILED(propagate([&] { return picture->get_Type(&type); }));
        TAV_RETURN_IF_FAILED(propagate([&] { return picture->get_Handle(&handle); }));
        if (type == PICTYPE_NONE || type == PICTYPE_UNINITIALIZED || handle == 0) return S_FALSE;

        pixel_rows rows;
        if (type == PICTYPE_BITMAP) {
            // OLE hands out 32 bits of a handle; widen it as the system does.
            const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
            TAV_RETURN_IF_FAILED(bitmap_rows(bitmap, rows));
        } else {
            TAV_RETURN_IF_FAILED(rendered_rows(picture.get(), rows));
        }

        const auto image_size = static_cast<DWORD>(rows.bits.size());
        BITMAPFILEHEADER head{};
        head.bfType = 0x4D42;  // "BM"
        head.bfSize = headers_size + image_size;
        head.bfOffBits = headers_size;
        const BITMAPINFOHEADER info = rows_header(rows.width, rows.height, image_size);
        std::vector<std::uint8_t> bytes;
        bytes.reserve(head.bfSize);
        append(bytes, &head, sizeof head);
        append(bytes, &info, sizeof info);
        append(bytes, rows.bits.data(), rows.bits.size());
        file = std::move(bytes);
        return S_OK;
    });
}

HRESULT save_as_bmp(IPictureDisp* picture, std::wstring_view path) noexcept {
    std::vector<std::uint8_t> file;
    const HRESULT hr = bmp_file_bytes(picture, file);
    if (hr != S_OK) return hr;
    return write_file(path, file);
}

}  // namespace tav::verify
