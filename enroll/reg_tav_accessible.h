#pragma once
// What RegTav's window tells assistive technology: each sample's picture box
// and indicator, in order, then the message.
#include "enroll/reg_tav_face.h"
#include "framework/accessible_layout.h"

namespace tav::enroll {

inline constexpr accessible_child reg_tav_accessible_children[] = {
    {accessible_part::picture, element::pic_sample, 0, L"Sample 1 picture"},
    {accessible_part::indicator, element::dot, 0, L"Sample 1 indicator", indicator_green},
    {accessible_part::picture, element::pic_sample, 1, L"Sample 2 picture"},
    {accessible_part::indicator, element::dot, 1, L"Sample 2 indicator", indicator_green},
    {accessible_part::picture, element::pic_sample, 2, L"Sample 3 picture"},
    {accessible_part::indicator, element::dot, 2, L"Sample 3 indicator", indicator_green},
    {accessible_part::picture, element::pic_sample, 3, L"Sample 4 picture"},
    {accessible_part::indicator, element::dot, 3, L"Sample 4 indicator", indicator_green},
    {accessible_part::message, element::lbl_quality, no_index, {}},
};

inline constexpr accessible_layout reg_tav_accessible{L"Fingerprint enrollment", reg_tav_accessible_children};

}  // namespace tav::enroll
