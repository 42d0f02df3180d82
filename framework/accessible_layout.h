#pragma once
// What a control tells assistive technology about its face: its own name and
// the face elements it presents as children, in order (child ids 1 to n).
// A control states it once, beside its face, and names it in its row.
#include "framework/face.h"

#include <span>
#include <string_view>

namespace tav {

enum class accessible_part {
    picture,    // a picture box: whether it holds a picture
    indicator,  // a circle shape: whether it shows, whether it is green
    message,    // a label: its text is its name
};

struct accessible_child {
    accessible_part part;
    std::wstring_view element;  // the face element's name
    int index;                  // its index, or no_index
    std::wstring_view name;     // plain English; unused for a message
    COLORREF good_fill = 0;     // an indicator of this colour stands for a good sample
};

struct accessible_layout {
    std::wstring_view name;  // the control's
    std::span<const accessible_child> children;
};

}  // namespace tav
