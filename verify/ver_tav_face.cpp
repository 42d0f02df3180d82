#include "verify/ver_tav_face.h"

namespace tav::verify {
namespace {

// Twips. The indicator's centre and the box's both lie 967.5 from the left.
constexpr float surface_width = 1950, surface_height = 3795;
constexpr twips_rect box_bounds{120, 120, 1695, 2655};
constexpr twips_rect dot_bounds{840, 2880, 255, 255};
constexpr twips_rect label_bounds{105, 3225, 1695, 375};

}  // namespace

std::unique_ptr<face> make_ver_tav_face() {
    auto surface = std::make_unique<face>(surface_width, surface_height);
    surface->add_picture(element::pic_sample, no_index, box_bounds, 0);
    surface->add_shape(element::dot, no_index, dot_bounds, indicator_red, true);
    surface->add_label(element::lbl_quality, no_index, label_bounds, 1, L"Label1");
    return surface;
}

}  // namespace tav::verify
