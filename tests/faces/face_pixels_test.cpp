// The faces as they are drawn, through IViewObject::Draw into a DIB section
// with no window, at 96, 120 and 144 pixels per inch (15, 12 and 10 twips per pixel):
// box borders, indicator positions and colours, the label's text, pictures,
// and a smaller area that cuts the face off without moving anything; and at
// the screen's own resolution.
#include "tests/container/controls.h"
#include "tests/faces/canvas.h"
#include "tests/faces/solid_picture.h"
#include "tests/support/face_reading.h"

#include "enroll/reg_tav_face.h"
#include "verify/ver_tav_face.h"
#include "framework/error.h"

#include <gtest/gtest.h>

#include <olectl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace tav::testing {
namespace {

// Pixel rectangles (left, top, right, bottom) as the layout gives them.
struct layout {
    const control_kind* kind;
    float twips_per_pixel;
    SIZE surface;  // pixels, rounded up
    std::vector<RECT> boxes;
    std::vector<RECT> dots;
    RECT label;
};

const layout layouts[] = {
    {&reg_tav, 15, {546, 251},
     {{8, 8, 129, 185}, {144, 8, 265, 185}, {280, 8, 401, 185}, {416, 8, 537, 185}},
     {{56, 192, 73, 209}, {192, 192, 209, 209}, {328, 192, 345, 209}, {464, 192, 481, 209}},
     {8, 224, 201, 241}},
    {&reg_tav, 12, {683, 314},
     {{10, 10, 161, 231}, {180, 10, 331, 231}, {350, 10, 501, 231}, {520, 10, 671, 231}},
     {{70, 240, 91, 261}, {240, 240, 261, 261}, {410, 240, 431, 261}, {580, 240, 601, 261}},
     {10, 280, 251, 301}},
    // At 144 pixels per inch many edges fall on half a pixel, which rounds away from zero.
    {&reg_tav, 10, {819, 377},
     {{12, 12, 194, 278}, {216, 12, 398, 278}, {420, 12, 602, 278}, {624, 12, 806, 278}},
     {{84, 288, 110, 314}, {288, 288, 314, 314}, {492, 288, 518, 314}, {696, 288, 722, 314}},
     {12, 336, 302, 362}},
    {&ver_tav, 15, {130, 253}, {{8, 8, 121, 185}}, {{56, 192, 73, 209}}, {7, 215, 120, 240}},
    {&ver_tav, 12, {163, 317}, {{10, 10, 151, 231}}, {{70, 240, 91, 261}}, {9, 269, 150, 300}},
    {&ver_tav, 10, {195, 380}, {{12, 12, 182, 278}}, {{84, 288, 110, 314}}, {11, 323, 180, 360}},
};

std::ostream& operator<<(std::ostream& out, const layout& l) {
    return out << l.kind->name << " at " << l.twips_per_pixel << " twips per pixel";
}

COLORREF surface_colour() { return GetSysColor(COLOR_BTNFACE); }

HRESULT draw(IUnknown* control, HDC dc, const RECT& area) {
    com_ptr<IViewObject> view;
    TAV_RETURN_IF_FAILED(control->QueryInterface(IID_IViewObject, view.put_void()));
    const RECTL bounds{area.left, area.top, area.right, area.bottom};
    return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
}

POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A row of twips per pixel 0 stands for the screen's own resolution: the
// table's row for it, with nothing overridden (run again in prefixes of 120
// and 144 pixels per inch).
class FacePixels : public ::testing::TestWithParam<layout> {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        if (GetParam().twips_per_pixel != 0) {
            override_twips_per_pixel(GetParam().twips_per_pixel, GetParam().twips_per_pixel);
            return;
        }
        const int dpi = support::screen_pixels_per_inch();
        if (const char* wanted = std::getenv("TAV_EXPECT_PIXELS_PER_INCH")) {
            ASSERT_EQ(dpi, std::atoi(wanted));
        }
        for (const layout& row : layouts)
            if (row.kind == GetParam().kind && row.twips_per_pixel * static_cast<float>(dpi) == 1440.0f) chosen_ = &row;
        if (chosen_ == &GetParam()) GTEST_SKIP() << "no row for a screen of " << dpi << " pixels per inch";
    }
    void TearDown() override {
        clear_twips_per_pixel_override();
        CoUninitialize();
    }

    const layout& expected() const { return *chosen_; }
    const layout* chosen_ = &GetParam();
    com_ptr<IUnknown> control = make_control<IUnknown>(*GetParam().kind);
    face& surface() { return base_of(*GetParam().kind, control.get()).surface(); }

    // Draws the whole natural surface, with a margin of untouched pixels around it.
    void draw_all(canvas& on) { ASSERT_EQ(draw(control.get(), on.dc(), natural()), S_OK); }
    RECT natural() const { return {0, 0, expected().surface.cx, expected().surface.cy}; }
};

TEST_P(FacePixels, TheSurfaceCoversItsNaturalSizeAndNothingMore) {
    canvas on(expected().surface.cx + 20, expected().surface.cy + 20);
    draw_all(on);
    EXPECT_EQ(on.pixel(0, 0), surface_colour());
    EXPECT_EQ(on.pixel(expected().surface.cx - 1, expected().surface.cy - 1), surface_colour());
    EXPECT_EQ(on.pixel(expected().surface.cx, 0), untouched);
    EXPECT_EQ(on.pixel(0, expected().surface.cy), untouched);
}

TEST_P(FacePixels, EachBoxHasASunkenBorderExactlyOnItsRectangleAndStartsEmpty) {
    canvas on(expected().surface.cx, expected().surface.cy);
    draw_all(on);
    for (const RECT& box : expected().boxes) {
        SCOPED_TRACE(::testing::Message() << "box at " << box.left << "," << box.top);
        EXPECT_EQ(on.pixel(box.left, box.top), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(on.pixel(box.right - 1, box.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(on.pixel(box.left - 1, box.top - 1), surface_colour());
        EXPECT_EQ(on.pixel(box.right, box.bottom), surface_colour());
        EXPECT_EQ(on.pixel(centre(box).x, centre(box).y), surface_colour());  // no picture yet
    }
}

TEST_P(FacePixels, IndicatorsAreRedCirclesWhereTheLayoutPutsThem) {
    canvas on(expected().surface.cx, expected().surface.cy);
    draw_all(on);
    for (const RECT& dot : expected().dots) {
        SCOPED_TRACE(::testing::Message() << "dot at " << dot.left << "," << dot.top);
        EXPECT_EQ(on.pixel(centre(dot).x, centre(dot).y), RGB(255, 0, 0));
        EXPECT_NE(on.pixel(dot.left, centre(dot).y), surface_colour());      // the outline touches its box
        EXPECT_EQ(on.pixel(dot.left - 1, centre(dot).y), surface_colour());  // and no further
        EXPECT_EQ(on.pixel(dot.left, dot.top), surface_colour());            // a circle leaves the corners
        EXPECT_EQ(on.pixel(dot.right - 1, dot.bottom - 1), surface_colour());
    }
}

TEST_P(FacePixels, IndicatorsShowTheirColourAndVisibility) {
    const RECT& first = expected().dots.front();
    surface().shape(L"dot", expected().dots.size() == 1 ? no_index : 0).set_fill_colour(0x008000);
    {
        canvas on(expected().surface.cx, expected().surface.cy);
        draw_all(on);
        EXPECT_EQ(on.pixel(centre(first).x, centre(first).y), RGB(0, 128, 0));
    }
    surface().shape(L"dot", expected().dots.size() == 1 ? no_index : 0).set_visible(false);
    {
        canvas on(expected().surface.cx, expected().surface.cy);
        draw_all(on);
        EXPECT_EQ(on.pixel(centre(first).x, centre(first).y), surface_colour());
        EXPECT_EQ(on.dark_pixels(first), 0);
    }
}

TEST_P(FacePixels, TheLabelShowsItsCaptionInsideItsRectangle) {
    canvas on(expected().surface.cx, expected().surface.cy);
    draw_all(on);
    const RECT& label = expected().label;
    EXPECT_GT(on.dark_pixels(label), 10);
    EXPECT_EQ(on.dark_pixels({label.right, label.top, expected().surface.cx, label.bottom}), 0);
    EXPECT_EQ(on.dark_pixels({label.left, label.bottom, label.right, expected().surface.cy}), 0);
    EXPECT_EQ(surface().label(L"lblQuality").text(), L"Label1");

    surface().label(L"lblQuality").set_text(L"");
    canvas blank(expected().surface.cx, expected().surface.cy);
    ASSERT_EQ(draw(control.get(), blank.dc(), natural()), S_OK);
    EXPECT_EQ(blank.dark_pixels(label), 0);
}

TEST_P(FacePixels, APictureFillsItsBoxInsideTheBorderUntilCleared) {
    const RECT& box = expected().boxes.back();
    const int last = expected().boxes.size() == 1 ? no_index : static_cast<int>(expected().boxes.size()) - 1;
    auto picture = solid_picture(RGB(0, 0, 200));
    ASSERT_TRUE(picture);
    surface().picture(L"picSample", last).set_picture(picture.get());
    {
        canvas on(expected().surface.cx, expected().surface.cy);
        draw_all(on);
        EXPECT_EQ(on.pixel(centre(box).x, centre(box).y), RGB(0, 0, 200));
        EXPECT_EQ(on.pixel(box.left + 2, box.top + 2), RGB(0, 0, 200));
        EXPECT_EQ(on.pixel(box.right - 3, box.bottom - 3), RGB(0, 0, 200));
        EXPECT_EQ(on.pixel(box.left, box.top), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(on.pixel(box.right, box.top), surface_colour());
    }
    surface().picture(L"picSample", last).clear_picture();
    canvas cleared(expected().surface.cx, expected().surface.cy);
    draw_all(cleared);
    EXPECT_EQ(cleared.pixel(centre(box).x, centre(box).y), surface_colour());
}

INSTANTIATE_TEST_SUITE_P(BothControlsBothResolutions, FacePixels, ::testing::ValuesIn(layouts),
                         [](const auto& info) {
                             return std::string(info.param.kind->name) + "_at_" +
                                    std::to_string(static_cast<int>(info.param.twips_per_pixel));
                         });

const layout screens_own[] = {{&reg_tav, 0, {}, {}, {}, {}}, {&ver_tav, 0, {}, {}, {}, {}}};
INSTANTIATE_TEST_SUITE_P(BothControls, FacePixels, ::testing::ValuesIn(screens_own), [](const auto& info) {
    return std::string(info.param.kind->name) + "_at_ScreensOwnResolution";
});

// A container that gives the control less room than its natural size.
class CutOff : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        override_twips_per_pixel(15, 15);
    }
    void TearDown() override {
        clear_twips_per_pixel_override();
        CoUninitialize();
    }
};

void expect_same_pixels(const canvas& part, const canvas& whole, const RECT& area) {
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (part.pixel(x, y) != whole.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(CutOff, AnEnrollmentControlFourThousandTwipsWideShowsTwoBoxesWhereTheyWere) {
    auto control = make_control<IUnknown>(reg_tav);
    canvas whole(546, 251);
    ASSERT_EQ(draw(control.get(), whole.dc(), {0, 0, 546, 251}), S_OK);
    const int narrow = static_cast<int>(std::lround(4000.0 / 15));
    canvas part(546, 251);
    ASSERT_EQ(draw(control.get(), part.dc(), {0, 0, narrow, 251}), S_OK);
    expect_same_pixels(part, whole, {0, 0, narrow, 251});
    EXPECT_EQ(part.pixel(280, 8), untouched);  // the third box is not drawn at all
    EXPECT_EQ(part.pixel(centre({328, 192, 345, 209}).x, 200), untouched);
    EXPECT_EQ(part.pixel(narrow, 100), untouched);
}

TEST_F(CutOff, AVerificationControlThousandTwipsHighShowsOnlyTheTopOfItsBox) {
    auto control = make_control<IUnknown>(ver_tav);
    canvas whole(130, 253);
    ASSERT_EQ(draw(control.get(), whole.dc(), {0, 0, 130, 253}), S_OK);
    const int low = static_cast<int>(std::lround(1000.0 / 15));
    canvas part(130, 253);
    ASSERT_EQ(draw(control.get(), part.dc(), {0, 0, 130, low}), S_OK);
    expect_same_pixels(part, whole, {0, 0, 130, low});
    EXPECT_EQ(part.pixel(64, 200), untouched);  // the indicator
    EXPECT_EQ(part.pixel(20, 225), untouched);  // the label
}

TEST_F(CutOff, DrawingAtAnOffsetMovesTheWholeFaceWithTheBounds) {
    auto control = make_control<IUnknown>(ver_tav);
    canvas on(200, 300);
    ASSERT_EQ(draw(control.get(), on.dc(), {30, 40, 30 + 130, 40 + 253}), S_OK);
    EXPECT_EQ(on.pixel(29, 100), untouched);
    EXPECT_EQ(on.pixel(30 + 8, 40 + 8), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(on.pixel(30 + 64, 40 + 200), RGB(255, 0, 0));
}

TEST_F(CutOff, DrawRefusesWhatItCannotDraw) {
    auto control = make_control<IViewObject>(reg_tav);
    canvas on(10, 10);
    const RECTL bounds{0, 0, 10, 10};
    EXPECT_EQ(control->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, on.dc(), &bounds, nullptr, nullptr, 0),
              DV_E_DVASPECT);
    EXPECT_EQ(control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0),
              E_INVALIDARG);
    EXPECT_EQ(control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, on.dc(), nullptr, nullptr, nullptr, 0),
              E_INVALIDARG);  // no bounds and no window of its own
}

}  // namespace
}  // namespace tav::testing
