// The enrollment control as it looks, drawn through IViewObject::Draw while it
// sits in Wine's container, at 96 and 120 pixels per inch: the indicators'
// colours and visibility, the pictures filling their boxes, the label.
#include "tests/enroll/enrollment_fixture.h"
#include "tests/support/pixel_probe.h"

#include <cmath>
#include <cstdlib>

namespace tav::enroll {
namespace {

using support::pixel_probe;
using support::twips_box;

twips_box box(int i) { return {120.0f + 2040.0f * i, 120, 1815, 2655}; }
twips_box dot(int i) { return {840.0f + 2040.0f * i, 2880, 255, 255}; }
const twips_box label_box{120, 3360, 2895, 255};

// The face as drawn at per_pixel() twips per pixel.
class face_drawing : public enrollment {
protected:
    virtual float per_pixel() const = 0;

    // The whole surface at this resolution.
    std::unique_ptr<pixel_probe> shot() const {
        auto probe = std::make_unique<pixel_probe>(control.get(), static_cast<int>(std::ceil(8190 / per_pixel())),
                                                   static_cast<int>(std::ceil(3765 / per_pixel())));
        EXPECT_EQ(probe->drawn(), S_OK);
        return probe;
    }

    // "green", "red", "hidden" (the surface shows) or "other".
    static std::string dot_seen(const pixel_probe& p, int i, float per_pixel) {
        const COLORREF c = p.at_centre(dot(i), per_pixel);
        if (c == indicator_green) return "green";
        if (c == indicator_red) return "red";
        if (c == p.surface_colour()) return "hidden";
        return "other";
    }
    std::vector<std::string> dots_seen(const pixel_probe& p) const {
        std::vector<std::string> seen;
        for (int i = 0; i < 4; ++i) seen.push_back(dot_seen(p, i, per_pixel()));
        return seen;
    }

    // A box is empty when its inside shows the surface alone; it shows a
    // picture when ridges cover part of it and no corner of the inside is
    // left bare (the picture is as large as the box).
    std::string boxes_seen(const pixel_probe& p) const {
        std::string seen;
        for (int i = 0; i < 4; ++i) {
            const RECT inside = pixel_probe::inside(box(i), per_pixel(), 3);
            const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
            const COLORREF surface = p.surface_colour();
            if (p.count_unlike(inside, surface) == 0) {
                seen += '0';
                continue;
            }
            const bool corners_covered = p.at(inside.left, inside.top) != surface &&
                                         p.at(inside.right - 1, inside.top) != surface &&
                                         p.at(inside.left, inside.bottom - 1) != surface &&
                                         p.at(inside.right - 1, inside.bottom - 1) != surface;
            seen += corners_covered && p.count_dark(inside) > area / 20 ? '1' : '?';
        }
        return seen;
    }

    void good_samples_show_green_indicators_and_fill_their_boxes() {
        start_enrollment();
        EXPECT_EQ(dots_seen(*shot()), (std::vector<std::string>{"red", "hidden", "hidden", "hidden"}));
        for (LONG quality : {0, 0, 5}) ASSERT_EQ(sdk.sample(quality), S_OK);
        const auto p = shot();
        EXPECT_EQ(dots_seen(*p), (std::vector<std::string>{"green", "green", "red", "hidden"}));
        EXPECT_EQ(boxes_seen(*p), "1110");
        EXPECT_GT(p->count_dark(pixel_probe::inside(label_box, per_pixel(), 0)), 10);
    }
};

class face_pixels : public face_drawing, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        enrollment::SetUp();
        if (HasFatalFailure()) return;
        override_twips_per_pixel(per_pixel(), per_pixel());
        host_in_container();
    }
    float per_pixel() const override { return GetParam(); }
};

TEST_P(face_pixels, ANewControlShowsFourEmptyBoxesAndItsLabel) {
    const auto p = shot();
    EXPECT_EQ(boxes_seen(*p), "0000");
    EXPECT_GT(p->count_dark(pixel_probe::inside(label_box, per_pixel(), 0)), 10);
    EXPECT_EQ(p->count_unlike({0, 0, p->width(), p->height()}, support::never_drawn), p->width() * p->height());
}

TEST_P(face_pixels, GoodSamplesShowGreenIndicatorsAndEachPictureFillsItsBox) {
    good_samples_show_green_indicators_and_fill_their_boxes();
}

TEST_P(face_pixels, RemoveEmptiesTheBoxesAndHidesTheIndicators) {
    start_enrollment();
    for (int n = 0; n < 4; ++n) ASSERT_EQ(sdk.sample(0), S_OK);
    EXPECT_EQ(dots_seen(*shot()), std::vector<std::string>(4, "green"));
    EXPECT_EQ(boxes_seen(*shot()), "1111");
    ASSERT_EQ(control->Remove(), S_OK);
    const auto p = shot();
    EXPECT_EQ(dots_seen(*p), std::vector<std::string>(4, "hidden"));
    EXPECT_EQ(boxes_seen(*p), "0000");
}

INSTANTIATE_TEST_SUITE_P(screens, face_pixels, ::testing::Values(15.0f, 12.0f), [](const auto& info) {
    return std::to_string(static_cast<int>(1440 / info.param)) + "_pixels_per_inch";
});

// Run once as it comes and once in a prefix set to 120 pixels per inch.
class face_at_screen_resolution : public face_drawing {
protected:
    void SetUp() override {
        enrollment::SetUp();
        if (HasFatalFailure()) return;
        host_in_container();
    }
    float per_pixel() const override { return 1440.0f / static_cast<float>(screen_pixels_per_inch()); }
};

TEST_F(face_at_screen_resolution, AtTheScreensOwnResolutionGoodSamplesShowAndFillTheirBoxes) {
    if (const char* expected = std::getenv("TAV_EXPECT_PIXELS_PER_INCH")) {
        ASSERT_EQ(screen_pixels_per_inch(), std::atoi(expected));
    }
    good_samples_show_green_indicators_and_fill_their_boxes();
}

}  // namespace
}  // namespace tav::enroll
