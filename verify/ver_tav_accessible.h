#pragma once
// What VerTav's window tells assistive technology: the sample's picture box,
// its indicator, then the message.
#include "framework/accessible_layout.h"
#include "verify/ver_tav_face.h"

namespace tav::verify {

inline constexpr accessible_child ver_tav_accessible_children[] = {
    {accessible_part::picture, element::pic_sample, no_index, L"Sample picture"},
    {accessible_part::indicator, element::dot, no_index, L"Sample indicator", indicator_green},
    {accessible_part::message, element::lbl_quality, no_index, {}},
};

inline constexpr accessible_layout ver_tav_accessible{L"Fingerprint verification", ver_tav_accessible_children};

}  // namespace tav::verify
