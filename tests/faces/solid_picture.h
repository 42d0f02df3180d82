#pragma once
// A picture of one colour, 8 by 8 pixels, as the SDK hands a sample: an
// IPictureDisp that owns its bitmap.
#include "framework/com_ptr.h"
#include "framework/gdi.h"

#include <windows.h>

#include <olectl.h>

namespace tav::testing {

inline com_ptr<IPictureDisp> solid_picture(COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    {
        unique_memory_dc dc(screen);
        const selection with_bitmap(dc.get(), bitmap);
        const RECT all{0, 0, 8, 8};
        unique_brush brush(CreateSolidBrush(colour));
        FillRect(dc.get(), &all, brush.get());
    }
    ReleaseDC(nullptr, screen);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof(desc);
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    com_ptr<IPictureDisp> picture;
    OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.put_void());  // owns the bitmap
    return picture;
}

}  // namespace tav::testing
