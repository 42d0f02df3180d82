#pragma once
// A picture saved as a BMP file: 24 bits per pixel, uncompressed, rows bottom
// up, as every image reader takes it. A bitmap keeps its own pixels exactly;
// an icon or a metafile is drawn at its own size on white first.
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include "verify/whole_file.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tav::verify {

// The whole file for `picture`. S_FALSE, with `file` empty, for a picture
// that holds nothing to show (no type, no handle).
HRESULT bmp_file_bytes(IPictureDisp* picture, std::vector<std::uint8_t>& file) noexcept;

// Both: S_FALSE, and nothing written, for a picture with nothing to show.
HRESULT save_as_bmp(IPictureDisp* picture, std::wstring_view path) noexcept;

}  // namespace tav::verify
