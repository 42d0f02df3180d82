// The verification control as it looks, drawn through IViewObject::Draw while
// it sits in Wine's container, at 96 and 120 pixels per inch: the indicator's
// colour and visibility through a capture, the sample filling its box, the
// label, and a Remove that empties the box and leaves the indicator red.
#include "tests/verify/verification_fixture.h"
#include "tests/support/pixel_probe.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace tav::verify {
namespace {

using support::pixel_probe;
using support::twips_box;

const twips_box box_bounds{120, 120, 1695, 2655};
const twips_box dot_bounds{840, 2880, 255, 255};
const twips_box label_bounds{105, 3225, 1695, 375};

// Draws the hosted control at per_pixel() twips per pixel and reads it back.
class face_drawing : public verification {
protected:
    virtual float per_pixel() const = 0;

    std::unique_ptr<pixel_probe> shot() const {
        auto probe = std::make_unique<pixel_probe>(control.get(), static_cast<int>(std::ceil(1950 / per_pixel())),
                                                   static_cast<int>(std::ceil(3795 / per_pixel())));
        EXPECT_EQ(probe->drawn(), S_OK);
        return probe;
    }

    // "green", "red", "hidden" (the surface shows) or "other".
    std::string dot_seen(const pixel_probe& p) const {
        const COLORREF c = p.at_centre(dot_bounds, per_pixel());
        if (c == indicator_green) return "green";
        if (c == indicator_red) return "red";
        if (c == p.surface_colour()) return "hidden";
        return "other";
    }

    // "empty" when the inside shows the surface alone; "picture" when ridges
    // cover part of it and every corner of the inside (it fills the box).
    std::string box_seen(const pixel_probe& p) const {
        const RECT inside = pixel_probe::inside(box_bounds, per_pixel(), 3);
        const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
        const COLORREF surface = p.surface_colour();
        if (p.count_unlike(inside, surface) == 0) return "empty";
        const bool corners_covered = p.at(inside.left, inside.top) != surface &&
                                     p.at(inside.right - 1, inside.top) != surface &&
                                     p.at(inside.left, inside.bottom - 1) != surface &&
                                     p.at(inside.right - 1, inside.bottom - 1) != surface;
        return corners_covered && p.count_dark(inside) > area / 20 ? "picture" : "other";
    }

    int label_ink(const pixel_probe& p) const {
        return p.count_dark(pixel_probe::inside(label_bounds, per_pixel(), 0));
    }

    void a_capture_hides_then_shows_the_indicator_and_a_good_sample_fills_the_box_and_turns_it_green() {
        ASSERT_EQ(control->Create(), S_OK);
        EXPECT_EQ(dot_seen(*shot()), "hidden");
        ASSERT_EQ(control->Run(), S_OK);
        EXPECT_EQ(dot_seen(*shot()), "red");
        const int label_before = label_ink(*shot());

        ASSERT_EQ(sdk.sample(5), S_OK);
        auto p = shot();
        EXPECT_EQ(dot_seen(*p), "red");
        EXPECT_EQ(box_seen(*p), "picture");
        EXPECT_NE(label_ink(*p), label_before);  // "Low contrast" in place of "Label1"

        ASSERT_EQ(sdk.sample(0), S_OK);
        p = shot();
        EXPECT_EQ(dot_seen(*p), "green");
        EXPECT_EQ(box_seen(*p), "picture");
    }
};

// At a resolution the test sets.
class face_pixels : public face_drawing, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        face_drawing::SetUp();
        if (HasFatalFailure()) return;
        override_twips_per_pixel(per_pixel(), per_pixel());
        host_in_container();
    }
    float per_pixel() const override { return GetParam(); }
};

TEST_P(face_pixels, ANewControlShowsAnEmptyBoxAndItsLabelOverItsWholeSurface) {
    const auto p = shot();
    EXPECT_EQ(box_seen(*p), "empty");
    EXPECT_GT(label_ink(*p), 10);
    EXPECT_EQ(p->count_unlike({0, 0, p->width(), p->height()}, support::never_drawn), p->width() * p->height());
}

TEST_P(face_pixels, ACaptureHidesThenShowsTheIndicatorAndAGoodSampleFillsTheBoxAndTurnsItGreen) {
    a_capture_hides_then_shows_the_indicator_and_a_good_sample_fills_the_box_and_turns_it_green();
}

TEST_P(face_pixels, RemoveEmptiesTheBoxAndLeavesTheIndicatorShownInRed) {
    ASSERT_EQ(control->Create(), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_EQ(sdk.sample(0), S_OK);
    ASSERT_EQ(dot_seen(*shot()), "green");
    ASSERT_EQ(control->Remove(), S_OK);
    const auto p = shot();
    EXPECT_EQ(dot_seen(*p), "red");
    EXPECT_EQ(box_seen(*p), "empty");
    EXPECT_GT(label_ink(*p), 10);
}

INSTANTIATE_TEST_SUITE_P(screens, face_pixels, ::testing::Values(15.0f, 12.0f), [](const auto& info) {
    return std::to_string(static_cast<int>(1440 / info.param)) + "_pixels_per_inch";
});

// Run once as it comes and once in a prefix set to 120 pixels per inch.
class face_at_screen_resolution : public face_drawing {
protected:
    void SetUp() override {
        face_drawing::SetUp();
        if (HasFatalFailure()) return;
        host_in_container();
    }
    float per_pixel() const override { return 1440.0f / static_cast<float>(screen_pixels_per_inch()); }
};

TEST_F(face_at_screen_resolution, AtTheScreensOwnResolutionACaptureShowsAndFillsTheBox) {
    if (const char* expected = std::getenv("TAV_EXPECT_PIXELS_PER_INCH")) {
        ASSERT_EQ(screen_pixels_per_inch(), std::atoi(expected));
    }
    a_capture_hides_then_shows_the_indicator_and_a_good_sample_fills_the_box_and_turns_it_green();
}

}  // namespace
}  // namespace tav::verify
