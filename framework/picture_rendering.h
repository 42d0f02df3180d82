#pragma once
// A picture drawn stretched over an area of any DC. An old-style metafile's DC
// cannot take the picture's own drawing (it keeps no bitmaps and no clipping
// of its own); it gets the picture's pixels as a DIB instead.
#include <windows.h>

#include <ocidl.h>

namespace tav {

void render_picture(HDC dc, IPicture* picture, const RECT& area) noexcept;

}  // namespace tav
