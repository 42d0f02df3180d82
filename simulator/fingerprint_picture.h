#pragma once
// A synthetic fingerprint: ridges curving round a core on a light pad, the
// fingertip at the top when upright. Its look follows a quality code (2 too
// light, 3 too dark, 4 noisy, 5 low contrast, 6 a small area, 7 the core off
// the picture, 1 nothing to see; 0 and anything else good).
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include "simulator/com/com_ptr.h"

namespace tav::sim {

struct picture_look {
    long quality = 0;
    unsigned seed = 0;   // varies the ridges from sample to sample
    bool upright = true; // false: upside down
};

// A picture of exactly width x height pixels that owns its bitmap.
HRESULT fingerprint_picture(int width, int height, const picture_look& look, com_ptr<IPictureDisp>& out) noexcept;

}  // namespace tav::sim
