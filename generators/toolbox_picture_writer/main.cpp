// Build step: writes the toolbox picture as a .bmp file for the resource compiler.
//   toolbox_picture_writer <picture.bmp>
#include "library/toolbox_picture.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: toolbox_picture_writer <picture.bmp>\n");
        return 2;
    }
    namespace picture = tav::toolbox_picture;
    constexpr auto dib = picture::dib();
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfSize = sizeof file + dib.size();
    file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER) + picture::colours * sizeof(RGBQUAD);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(dib.data()), dib.size());
    if (!out.flush()) {
        std::fprintf(stderr, "toolbox_picture_writer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
