#pragma once
// Where the two faces show what a stage is judged by, in twips from the
// face's top left corner (the faces' fixed layouts).
#include <windows.h>

namespace tav::demo {

struct twips_box {
    float left;
    float top;
    float width;
    float height;
};

// RegTav's four indicators stand 2040 twips apart.
inline constexpr twips_box reg_tav_dot(int index) noexcept {
    return {840.0f + 2040.0f * static_cast<float>(index), 2880.0f, 255.0f, 255.0f};
}
inline constexpr twips_box reg_tav_label{120.0f, 3360.0f, 2895.0f, 255.0f};
inline constexpr twips_box ver_tav_dot{840.0f, 2880.0f, 255.0f, 255.0f};
inline constexpr twips_box ver_tav_label{105.0f, 3225.0f, 1695.0f, 375.0f};

// Indicator colours, laid out 0x00BBGGRR.
inline constexpr COLORREF red = 0x0000FF;
inline constexpr COLORREF green = 0x008000;

}  // namespace tav::demo
