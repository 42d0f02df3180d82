#pragma once
// The picture a development environment shows for either control in its
// toolbox: a small window with a blue title bar and white cells on silver,
// crossed at its right side by a yellow pencil with a red upper end.
// 16 x 15 pixels, 4 bits per pixel, the 16-colour standard palette.
#include <windows.h>

#include <array>
#include <cstddef>

namespace tav::toolbox_picture {

inline constexpr int width = 16;
inline constexpr int height = 15;
inline constexpr int bits_per_pixel = 4;
inline constexpr int colours = 16;
inline constexpr int row_bytes = (width * bits_per_pixel + 31) / 32 * 4;
inline constexpr int pixel_bytes = row_bytes * height;
// The resource form: BITMAPINFOHEADER, palette, pixels (no file header).
inline constexpr int dib_bytes = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + pixel_bytes;
static_assert(dib_bytes == 224);

// The standard palette in its order; RGBQUAD is blue, green, red, reserved.
enum colour : BYTE { black, maroon, green, olive, navy, purple, teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white };
inline constexpr RGBQUAD palette[colours] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// Top row first: . silver, k black, b blue, w white, g grey, y yellow, r red.
inline constexpr const char* rows[height] = {
    "..............rr",
    "kkkkkkkkkkkk.rr.",
    "kbbbbbbbbbbkyy..",
    "kbbbbbbbbbbyy...",
    "kkkkkkkkkkyy....",
    "kwwwgwwwgyyk....",
    "kwwwgwwwyywk....",
    "kwwwgwwyywwk....",
    "kgggggkygggk....",
    "kwwwgwwwgwwk....",
    "kwwwgwwwgwwk....",
    "kwwwgwwwgwwk....",
    "kkkkkkkkkkkk....",
    "................",
    "................",
};

constexpr bool rows_fill_the_picture() {
    for (const char* row : rows) {
        int n = 0;
        while (row[n]) ++n;
        if (n != width) return false;
    }
    return true;
}
static_assert(rows_fill_the_picture());

constexpr colour colour_at(int x, int y) {
    switch (rows[y][x]) {
        case 'k': return black;
        case 'b': return blue;
        case 'w': return white;
        case 'g': return grey;
        case 'y': return yellow;
        case 'r': return red;
        default: return silver;
    }
}

constexpr std::array<BYTE, dib_bytes> dib() {
    std::array<BYTE, dib_bytes> out{};
    std::size_t at = 0;
    auto put = [&](unsigned long value, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at++] = static_cast<BYTE>(value >> (8 * i));
    };
    put(sizeof(BITMAPINFOHEADER), 4);
    put(width, 4);
    put(height, 4);  // positive: bottom row first
    put(1, 2);       // planes
    put(bits_per_pixel, 2);
    put(BI_RGB, 4);
    put(pixel_bytes, 4);
    put(0, 4);  // pixels per metre, x and y
    put(0, 4);
    put(colours, 4);  // used
    put(0, 4);        // important: all
    for (const RGBQUAD& c : palette) {
        out[at++] = c.rgbBlue;
        out[at++] = c.rgbGreen;
        out[at++] = c.rgbRed;
        out[at++] = c.rgbReserved;
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; x += 2) out[at++] = static_cast<BYTE>(colour_at(x, y) << 4 | colour_at(x + 1, y));
        at += row_bytes - width / 2;
    }
    return out;
}

}  // namespace tav::toolbox_picture
