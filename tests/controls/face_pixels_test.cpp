// Both controls as they look, drawn through IViewObject::Draw while they sit
// in Wine's container, at 96, 120 and 144 pixels per inch: the indicators' colours
// and visibility through a use, each sample's picture filling its box, the
// label, and a Remove that empties the boxes.
#include "tests/support/control_rows.h"
#include "tests/support/hosted_control.h"
#include "tests/support/pixel_probe.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tav {
namespace {

using support::pixel_probe;
using support::reg_tav_row;
using support::twips_box;
using support::ver_tav_row;
using dot_row = std::vector<std::string>;

// A sample of the given quality and what the face shows after it: each
// indicator ("green", "red", "hidden") and each box ("1" a picture, "0" empty).
struct sample_step {
    LONG quality;
    dot_row dots;
    const char* boxes;
};

// Where each face puts its elements, in twips, and what it shows through a use.
template <class Row>
struct layout;

template <>
struct layout<reg_tav_row> {
    static twips_box box(int i) { return {120.0f + 2040.0f * i, 120, 1815, 2655}; }
    static twips_box dot(int i) { return {840.0f + 2040.0f * i, 2880, 255, 255}; }
    static constexpr twips_box label{120, 3360, 2895, 255};
    static std::vector<sample_step> samples() {
        return {{0, {"green", "red", "hidden", "hidden"}, "1000"},
                {0, {"green", "green", "red", "hidden"}, "1100"},
                {5, {"green", "green", "red", "hidden"}, "1110"}};
    }
    static dot_row after_remove() { return dot_row(4, "hidden"); }
};

template <>
struct layout<ver_tav_row> {
    static twips_box box(int) { return {120, 120, 1695, 2655}; }
    static twips_box dot(int) { return {840, 2880, 255, 255}; }
    static constexpr twips_box label{105, 3225, 1695, 375};
    static std::vector<sample_step> samples() { return {{5, {"red"}, "1"}, {0, {"green"}, "1"}}; }
    static dot_row after_remove() { return {"red"}; }
};

// Draws the hosted control at per_pixel() twips per pixel and reads it back.
template <class Row>
class face_drawing : public support::hosted_control<Row> {
protected:
    using faces = layout<Row>;
    virtual float per_pixel() const = 0;

    int natural_width() const { return static_cast<int>(std::ceil(Row::width_twips / per_pixel())); }
    int natural_height() const { return static_cast<int>(std::ceil(Row::height_twips / per_pixel())); }

    // Sited at its natural size for the scale, as a container on such a screen sites it.
    void host_at_natural_size() { this->host_in_container(natural_width(), natural_height()); }

    std::unique_ptr<pixel_probe> shot() const {
        auto probe = std::make_unique<pixel_probe>(this->control.get(), natural_width(), natural_height());
        EXPECT_EQ(probe->drawn(), S_OK);
        return probe;
    }

    // "green", "red", "hidden" (the surface shows) or "other", one per indicator.
    dot_row dots_seen(const pixel_probe& p) const {
        dot_row seen;
        for (int i = 0; i < Row::boxes; ++i) {
            const COLORREF c = p.at_centre(faces::dot(i), per_pixel());
            seen.push_back(c == indicator_green ? "green"
                           : c == indicator_red ? "red"
                           : c == p.surface_colour() ? "hidden"
                                                    : "other");
        }
        return seen;
    }

    // A box is empty ("0") when its inside shows the surface alone; it shows
    // a picture ("1") when ridges cover part of it and no corner of the inside
    // is left bare (the picture is as large as the box); else "?".
    std::string boxes_seen(const pixel_probe& p) const {
        std::string seen;
        for (int i = 0; i < Row::boxes; ++i) {
            const RECT inside = pixel_probe::inside(faces::box(i), per_pixel(), 3);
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

    int label_ink(const pixel_probe& p) const {
        return p.count_dark(pixel_probe::inside(faces::label, per_pixel(), 0));
    }

    // Create hides the indicators, Run shows the first in red; each sample
    // then shows in its box and colours its indicator, and a poor one's
    // message ("Low contrast") replaces the label's caption.
    void a_use_shows_each_sample_in_its_box_and_colours_its_indicator() {
        ASSERT_EQ(this->control->Create(), S_OK);
        EXPECT_EQ(dots_seen(*shot()), dot_row(Row::boxes, "hidden"));
        ASSERT_EQ(this->control->Run(), S_OK);
        dot_row first_red(Row::boxes, "hidden");
        first_red[0] = "red";
        EXPECT_EQ(dots_seen(*shot()), first_red);
        const int label_before = label_ink(*shot());

        for (const sample_step& step : faces::samples()) {
            SCOPED_TRACE(::testing::Message() << "a sample of quality " << step.quality);
            ASSERT_EQ(this->sdk.sample(step.quality), S_OK);
            const auto p = shot();
            EXPECT_EQ(dots_seen(*p), step.dots);
            EXPECT_EQ(boxes_seen(*p), step.boxes);
            if (step.quality == 5) {
                EXPECT_NE(label_ink(*p), label_before);
            }
            EXPECT_GT(label_ink(*p), 10);
        }
    }
};

// At a resolution the test sets: 96 (15 twips per pixel), 120 (12) or 144 (10).
template <class Row, int TwipsPerPixel>
struct at {
    using row = Row;
    static constexpr float twips_per_pixel = TwipsPerPixel;
};

template <class Case>
class face_pixels : public face_drawing<typename Case::row> {
protected:
    void SetUp() override {
        face_drawing<typename Case::row>::SetUp();
        if (this->HasFatalFailure()) return;
        override_twips_per_pixel(per_pixel(), per_pixel());
        this->host_at_natural_size();
    }
    float per_pixel() const override { return Case::twips_per_pixel; }
};

struct case_names {
    template <class Case>
    static std::string GetName(int) {
        return std::string(Case::row::name) + "_at_" + std::to_string(static_cast<int>(1440 / Case::twips_per_pixel)) +
               "_pixels_per_inch";
    }
};

using both_controls_three_screens = ::testing::Types<at<reg_tav_row, 15>, at<reg_tav_row, 12>, at<reg_tav_row, 10>,
                                                     at<ver_tav_row, 15>, at<ver_tav_row, 12>, at<ver_tav_row, 10>>;
TYPED_TEST_SUITE(face_pixels, both_controls_three_screens, case_names);

TYPED_TEST(face_pixels, ANewControlShowsEmptyBoxesAndItsLabelOverItsWholeSurface) {
    const auto p = this->shot();
    EXPECT_EQ(this->boxes_seen(*p), std::string(TypeParam::row::boxes, '0'));
    EXPECT_GT(this->label_ink(*p), 10);
    EXPECT_EQ(p->count_unlike({0, 0, p->width(), p->height()}, support::never_drawn), p->width() * p->height());
}

TYPED_TEST(face_pixels, EachSampleShowsInItsBoxAndAGoodOneTurnsItsIndicatorGreen) {
    this->a_use_shows_each_sample_in_its_box_and_colours_its_indicator();
}

TYPED_TEST(face_pixels, RemoveEmptiesTheBoxesOfGoodSamples) {
    constexpr int boxes = TypeParam::row::boxes;
    this->start();
    for (int n = 0; n < boxes; ++n) ASSERT_EQ(this->sdk.sample(0), S_OK);
    ASSERT_EQ(this->dots_seen(*this->shot()), dot_row(boxes, "green"));
    EXPECT_EQ(this->boxes_seen(*this->shot()), std::string(boxes, '1'));
    ASSERT_EQ(this->control->Remove(), S_OK);
    const auto p = this->shot();
    EXPECT_EQ(this->dots_seen(*p), layout<typename TypeParam::row>::after_remove());
    EXPECT_EQ(this->boxes_seen(*p), std::string(boxes, '0'));
    EXPECT_GT(this->label_ink(*p), 10);
}

// Run once as it comes and again in prefixes set to 120 and 144 pixels per inch.
template <class Row>
class face_at_screen_resolution : public face_drawing<Row> {
protected:
    void SetUp() override {
        face_drawing<Row>::SetUp();
        if (this->HasFatalFailure()) return;
        this->host_at_natural_size();
    }
    float per_pixel() const override { return 1440.0f / static_cast<float>(support::screen_pixels_per_inch()); }
};

TYPED_TEST_SUITE(face_at_screen_resolution, support::both_controls, support::control_names);

TYPED_TEST(face_at_screen_resolution, AtTheScreensOwnResolutionEachSampleShowsInItsBox) {
    if (const char* expected = std::getenv("TAV_EXPECT_PIXELS_PER_INCH")) {
        ASSERT_EQ(support::screen_pixels_per_inch(), std::atoi(expected));
    }
    this->a_use_shows_each_sample_in_its_box_and_colours_its_indicator();
}

}  // namespace
}  // namespace tav
