#include "simulator/fingerprint_picture.h"

#include "simulator/com/unique_handle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tav::sim {
namespace {

struct tones {
    double ridge;   // grey of a ridge, 0 black .. 255 white
    double valley;  // grey between ridges
    double noise;   // amplitude of speckle
};

tones tones_for(long quality) noexcept {
    switch (quality) {
        case 1: return {128, 128, 40};
        case 2: return {175, 235, 6};
        case 3: return {12, 80, 6};
        case 4: return {50, 215, 90};
        case 5: return {115, 150, 6};
        default: return {45, 220, 8};
    }
}

constexpr uint32_t background = 0x00F4F4F4;

uint32_t grey(double value) noexcept {
    const auto g = static_cast<uint32_t>(std::clamp(value, 0.0, 255.0));
    return (g << 16) | (g << 8) | g;
}

}  // namespace

HRESULT fingerprint_picture(int width, int height, const picture_look& look, com_ptr<IPictureDisp>& out) noexcept {
    if (width < 1 || height < 1) return E_INVALIDARG;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    unique_handle<HBITMAP, DeleteObject> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap.get() || !bits) return E_OUTOFMEMORY;

    const tones t = tones_for(look.quality);
    const double w = width;
    const double h = height;
    const double pad = look.quality == 6 ? 0.55 : 1.0;  // share of the picture the finger covers
    const double pad_x = 0.5 * w;
    const double pad_y = 0.62 * h;
    const double half_w = 0.42 * w * pad;
    const double half_h = 0.58 * h * pad;
    const double core_x = pad_x + (look.quality == 7 ? 0.9 * w : 0.0);
    const double core_y = look.quality == 7 ? -0.6 * h : 0.45 * h;
    const double period = std::max(3.0, std::min(w, h) / 18.0);
    const double phase = (look.seed % 16) * (std::numbers::pi / 8.0);
    uint32_t speckle = 0x2545F491u ^ (look.seed * 0x9E3779B9u);

    auto* pixels = static_cast<uint32_t*>(bits);
    for (int row = 0; row < height; ++row) {
        const double y = look.upright ? row + 0.5 : h - row - 0.5;
        for (int column = 0; column < width; ++column) {
            const double x = column + 0.5;
            // The pad: a half ellipse on top of a straight finger running off the bottom.
            const double u = (x - pad_x) / half_w;
            const double v = std::min(0.0, (y - pad_y) / half_h);
            uint32_t colour = background;
            if (u * u + v * v <= 1.0) {
                const double dx = x - core_x;
                const double dy = (y - core_y) * 0.8;
                const double angle = std::atan2(dy, dx);
                const double radius = std::sqrt(dx * dx + dy * dy);
                const double wave = std::cos(2.0 * std::numbers::pi * radius / period + 1.2 * std::sin(2.0 * angle) + phase);
                speckle ^= speckle << 13;
                speckle ^= speckle >> 17;
                speckle ^= speckle << 5;
                const double noise = ((speckle >> 8) % 2001 / 1000.0 - 1.0) * t.noise;
                const double mix = 0.5 + 0.5 * wave;  // 1 on a valley, 0 on a ridge
                colour = grey(t.ridge + (t.valley - t.ridge) * mix + noise);
            }
            pixels[static_cast<size_t>(row) * width + column] = colour;
        }
    }
    GdiFlush();

    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap.get();
    com_ptr<IPictureDisp> picture;
    const HRESULT hr = OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, picture.put_void());
    if (FAILED(hr)) return hr;
    (void)bitmap.detach();  // the picture owns it now
    out = std::move(picture);
    return S_OK;
}

}  // namespace tav::sim
