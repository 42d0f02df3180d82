#include "common/sample_feedback.h"

#include "framework/com_ptr.h"
#include "framework/error.h"
#include "framework/twips.h"
#include "sdk/calls.h"

#include <cfloat>
#include <cmath>

namespace tav {
namespace {

constexpr std::wstring_view messages[] = {
    L"Good Quality", L"No quality info", L"Too light",           L"Too dark",
    L"Too noisy",    L"Low contrast",    L"Not enough features", L"No central region",
};

constexpr LONG good_quality = 0;

// One size of the sample: the box's outer length over the screen's factor.
template <class SetSize>
HRESULT fit_size(float per_pixel, float box_twips, SetSize&& set_size) {
    float pixels = 0;
    TAV_RETURN_IF_FAILED(sample_pixels(box_twips, per_pixel, pixels));
    return set_size(pixels);
}

}  // namespace

std::wstring_view quality_message(LONG code) noexcept {
    // Unsigned, so that negative codes fall outside too.
    const auto slot = static_cast<ULONG>(code);
    return slot < std::size(messages) ? messages[slot] : std::wstring_view();
}

HRESULT show_quality(face& surface, element_ref label, element_ref indicator, LONG code, bool& good) noexcept {
    good = false;
    const std::wstring_view message = quality_message(code);
    if (message.empty()) return S_OK;
    return guarded([&] {
        surface.label(label.name, label.index).set_text(message);
        if (code != good_quality) return S_OK;
        surface.shape(indicator.name, indicator.index).set_fill_colour(indicator_green);
        good = true;
        return S_OK;
    });
}

HRESULT show_sample(face& surface, element_ref box, IDispatch* sample) noexcept {
    const com_ptr<IDispatch> held = com_ptr<IDispatch>::from(sample);
    return guarded([&] {
        TAV_RETURN_IF_FAILED(sdk::set_picture_orientation(held.get(), 1));
        const float per_pixel_x = twips_per_pixel_x();
        TAV_RETURN_IF_FAILED(fit_size(per_pixel_x, surface.picture(box.name, box.index).bounds().width,
                                      [&](float pixels) { return sdk::set_picture_width(held.get(), pixels); }));
        const float per_pixel_y = twips_per_pixel_y();
        TAV_RETURN_IF_FAILED(fit_size(per_pixel_y, surface.picture(box.name, box.index).bounds().height,
                                      [&](float pixels) { return sdk::set_picture_height(held.get(), pixels); }));
        com_ptr<IPictureDisp> picture;
        TAV_RETURN_IF_FAILED(sdk::get_picture(held.get(), picture));
        // An empty reference empties the box, as assigning Nothing would.
        surface.picture(box.name, box.index).set_picture(picture.get());
        return S_OK;
    });
}

HRESULT sample_pixels(float twips, float per_pixel, float& pixels) noexcept {
    if (per_pixel == 0.0f && twips != 0.0f) return raise(error_kind::division_by_zero);
    // In double, then stored: the float is the correctly rounded quotient, and
    // a quotient beyond the float's range shows before it is stored.
    const double quotient = static_cast<double>(twips) / static_cast<double>(per_pixel);
    if (!std::isfinite(quotient) || std::fabs(quotient) > FLT_MAX) return raise(error_kind::overflow);
    pixels = static_cast<float>(quotient);
    return S_OK;
}

}  // namespace tav
