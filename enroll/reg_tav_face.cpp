#include "enroll/reg_tav_face.h"

namespace tav::enroll {
namespace {

// Twips. The boxes and the indicators stand 2040 apart; each indicator sits
// 105 under the boxes, its left edge 720 right of its box's.
constexpr float surface_width = 8190, surface_height = 3765;
constexpr float box_left = 120, box_top = 120, box_width = 1815, box_height = 2655, box_pitch = 2040;
constexpr float dot_left = 840, dot_top = 2880, dot_size = 255;
constexpr twips_rect label_bounds{120, 3360, 2895, 255};

}  // namespace

std::unique_ptr<face> make_reg_tav_face() {
    auto surface = std::make_unique<face>(surface_width, surface_height);
    for (int i = 0; i < sample_boxes; ++i)
        surface->add_picture(element::pic_sample, i, {box_left + i * box_pitch, box_top, box_width, box_height}, i);
    for (int i = 0; i < sample_boxes; ++i)
        surface->add_shape(element::dot, i, {dot_left + i * box_pitch, dot_top, dot_size, dot_size}, indicator_red,
                           true);
    surface->add_label(element::lbl_quality, no_index, label_bounds, sample_boxes, L"Label1");
    return surface;
}

}  // namespace tav::enroll
