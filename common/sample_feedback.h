#pragma once
// What both controls show for each sample their operation takes: the quality
// message in the label, a good sample's indicator turned green, and the
// sample's picture fitted into a picture box. A control names its own target
// elements; what it does after a good sample (count it, reveal the next
// indicator) stays with the control:
//
//   HRESULT op_SampleQuality(LONG quality) {
//       bool good = false;
//       TAV_RETURN_IF_FAILED(show_quality(surface(), {element::lbl_quality}, {element::dot, index}, quality, good));
//       if (good) ...;  // the indicator is green now
//       return S_OK;
//   }
//   HRESULT op_SampleReady(IDispatch* pSample) {
//       return show_sample(surface(), {element::pic_sample, index}, pSample);
//   }
//
// Every failure stops the routine at its step with error information; what
// the earlier steps did stays done. Elements are looked up anew at each step.
#include <windows.h>

#include <oaidl.h>

#include "framework/face.h"

#include <string_view>

namespace tav {

// Indicator colours, laid out 0x00BBGGRR.
inline constexpr COLORREF indicator_green = 0x008000;  // a good sample
inline constexpr COLORREF indicator_red = 0x0000FF;    // no good sample yet

// A face element by name, and by index for the arrays.
struct element_ref {
    std::wstring_view name;
    int index = no_index;
};

// The label's message for a quality code 0 to 7; empty for every other code.
std::wstring_view quality_message(LONG code) noexcept;

// A code outside 0 to 7 changes nothing. Else the label shows the code's
// message and, for code 0, the indicator turns green; `good` tells whether it
// did. A missing indicator fails after the label has changed.
HRESULT show_quality(face& surface, element_ref label, element_ref indicator, LONG code, bool& good) noexcept;

// Sets the sample's "PictureOrientation" to 1, its "PictureWidth" and
// "PictureHeight" to the box's outer size in screen pixels (read anew, not
// rounded), then makes its "Picture" the box's picture. A missing box fails
// after the orientation is set, before any size is.
HRESULT show_sample(face& surface, element_ref box, IDispatch* sample) noexcept;

// twips / per_pixel as a 4-byte float, unrounded. A zero factor is a division
// by zero; a quotient that is not a finite float is an overflow. `pixels`
// changes only on success.
HRESULT sample_pixels(float twips, float per_pixel, float& pixels) noexcept;

}  // namespace tav
