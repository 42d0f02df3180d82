// The face runtime: elements reached by name and index at every use, the
// errors for what a face does not have, change notification, tab order, and
// the screen's twips per pixel with its test seam.
#include "enroll/reg_tav_face.h"
#include "framework/bstr.h"
#include "framework/error.h"
#include "framework/face.h"
#include "framework/twips.h"
#include "verify/ver_tav_face.h"

#include <olectl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tav {
namespace {

// Counts the changes and keeps the area of each, left and top in twips, and
// the pixels on every side it leaves out.
struct counting_observer final : face_observer {
    int changes = 0;
    std::vector<std::pair<float, float>> corners;
    std::vector<int> insets;
    void face_changed(const twips_rect& area, int inset) noexcept override {
        ++changes;
        corners.emplace_back(area.left, area.top);
        insets.push_back(inset);
    }
};

// The failure a lookup raises, with the description it sets.
struct lookup_failure {
    HRESULT hr;
    std::wstring description;
};

template <class Lookup>
lookup_failure failure_of(Lookup&& lookup) {
    clear_error_info();
    const HRESULT hr = guarded([&] {
        lookup();
        return S_OK;
    });
    unique_bstr description;
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(description.put());
    return {hr, std::wstring(description.view())};
}

TEST(Face, ElementsAreFoundByNameAndIndexAtEveryUse) {
    auto surface = enroll::make_reg_tav_face();
    for (int i = 0; i < enroll::sample_boxes; ++i) {
        EXPECT_EQ(surface->picture(L"picSample", i).index(), i);
        EXPECT_EQ(&surface->shape(L"dot", i), &surface->shape(L"dot", i));
        EXPECT_NE(&surface->shape(L"dot", i), &surface->shape(L"dot", (i + 1) % enroll::sample_boxes));
    }
    EXPECT_EQ(surface->label(L"lblQuality").text(), L"Label1");
    EXPECT_EQ(enroll::make_reg_tav_face()->width(), 8190);
    EXPECT_EQ(verify::make_ver_tav_face()->height(), 3795);
}

TEST(Face, WhatTheFaceDoesNotHaveIsAnError) {
    auto enrollment = enroll::make_reg_tav_face();
    auto verification = verify::make_ver_tav_face();
    const HRESULT out_of_range = code_of(error_kind::subscript_out_of_range);
    const struct {
        const char* what;
        std::function<void()> lookup;
        HRESULT hr;
    } cases[] = {
        {"an index past the last box", [&] { enrollment->picture(L"picSample", 4); }, out_of_range},
        {"a negative index", [&] { enrollment->shape(L"dot", -2); }, out_of_range},
        {"an array used without an index", [&] { enrollment->shape(L"dot"); }, out_of_range},
        {"a single element used with an index", [&] { verification->picture(L"picSample", 0); }, out_of_range},
        {"a name of another kind of element", [&] { verification->label(L"dot"); }, E_INVALIDARG},
        {"a name the face does not have", [&] { enrollment->picture(L"picture1", 0); }, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        const lookup_failure failure = failure_of(c.lookup);
        EXPECT_EQ(failure.hr, c.hr) << c.what;
        EXPECT_FALSE(failure.description.empty()) << c.what;
    }
    EXPECT_EQ(failure_of([&] { enrollment->shape(L"dot", 4); }).description, text_of(error_kind::subscript_out_of_range));
}

TEST(Face, ALookupThatFailsAndIsCaughtLeavesNoErrorInformation) {
    auto enrollment = enroll::make_reg_tav_face();
    clear_error_info();
    try {
        enrollment->picture(L"picture1", 0);
        ADD_FAILURE() << "a name the face does not have was found";
    } catch (const hresult_error& e) {
        EXPECT_EQ(e.hr, E_INVALIDARG);
    }
    com_ptr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE);
}

TEST(Face, ElementsKeepTheirStateAndTellTheObserverOfEachChange) {
    auto surface = verify::make_ver_tav_face();
    face_shape& dot = surface->shape(L"dot");
    EXPECT_EQ(dot.fill_colour(), COLORREF(0x0000FF));
    EXPECT_TRUE(dot.visible());

    dot.set_fill_colour(0x008000);  // no observer, no window: the state is kept all the same
    EXPECT_EQ(surface->shape(L"dot").fill_colour(), COLORREF(0x008000));

    counting_observer observer;
    surface->set_observer(&observer);
    surface->shape(L"dot").set_visible(false);
    surface->shape(L"dot").set_visible(false);  // no change
    surface->label(L"lblQuality").set_text(L"Too dark");
    surface->label(L"lblQuality").set_text(L"Too dark");
    surface->picture(L"picSample").clear_picture();  // already empty
    PICTDESC empty{};
    empty.cbSizeofstruct = sizeof(empty);
    empty.picType = PICTYPE_NONE;
    com_ptr<IPictureDisp> picture;
    ASSERT_EQ(OleCreatePictureIndirect(&empty, IID_IPictureDisp, TRUE, picture.put_void()), S_OK);
    surface->picture(L"picSample").set_picture(picture.get());
    surface->picture(L"picSample").set_picture(picture.get());  // the same picture: its pixels may be new
    surface->picture(L"picSample").clear_picture();
    EXPECT_EQ(observer.changes, 5);
    // Each change names the element's own bounds, so only they are repainted;
    // a new picture leaves the box's two-pixel border out.
    EXPECT_EQ(observer.corners,
              (std::vector<std::pair<float, float>>{{840, 2880}, {105, 3225}, {120, 120}, {120, 120}, {120, 120}}));
    EXPECT_EQ(observer.insets, (std::vector<int>{0, 0, 2, 2, 2}));
    EXPECT_FALSE(surface->shape(L"dot").visible());
    EXPECT_EQ(surface->label(L"lblQuality").text(), L"Too dark");
}

std::vector<std::wstring> tab_names(const face& surface) {
    std::vector<std::wstring> names;
    for (const face_element* e : surface.tab_order())
        names.push_back(std::wstring(e->name()) + (e->index() == no_index ? L"" : L"(" + std::to_wstring(e->index()) + L")"));
    return names;
}

TEST(Face, TabOrderRunsThroughTheBoxesThenTheLabelAndSkipsTheIndicators) {
    EXPECT_EQ(tab_names(*enroll::make_reg_tav_face()),
              (std::vector<std::wstring>{L"picSample(0)", L"picSample(1)", L"picSample(2)", L"picSample(3)",
                                         L"lblQuality"}));
    EXPECT_EQ(tab_names(*verify::make_ver_tav_face()), (std::vector<std::wstring>{L"picSample", L"lblQuality"}));
}

TEST(TwipsPerPixel, AreReadFromTheScreenUnlessATestOverridesThem) {
    HDC screen = GetDC(nullptr);
    const float x = 1440.0f / static_cast<float>(GetDeviceCaps(screen, LOGPIXELSX));
    const float y = 1440.0f / static_cast<float>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(twips_per_pixel_x(), x);
    EXPECT_EQ(twips_per_pixel_y(), y);
    EXPECT_EQ(screen_twips_per_pixel().x, x);
    EXPECT_EQ(screen_twips_per_pixel().y, y);

    for (const float factor : {0.0f, 12.0f, 15.0f}) {
        override_twips_per_pixel(factor, factor);
        EXPECT_EQ(twips_per_pixel_x(), factor);
        EXPECT_EQ(screen_twips_per_pixel().y, factor);
    }
    clear_twips_per_pixel_override();
    EXPECT_EQ(twips_per_pixel_x(), x);

    // The kept display context, freed as when the library unloads, is made anew.
    release_screen_context();
    EXPECT_EQ(screen_twips_per_pixel().x, x);
    EXPECT_EQ(twips_per_pixel_y(), y);
}

TEST(TwipsPerPixel, DrawingConversionRoundsAndSurvivesFactorsThatCannotScale) {
    EXPECT_EQ(twips_to_pixels(1815, 12), 151);  // 151.25
    EXPECT_EQ(twips_to_pixels(1935, 15), 129);
    EXPECT_EQ(twips_to_pixels(1815, 0), 121);  // drawn as 15
    EXPECT_EQ(twips_to_pixels(1815, -1), 121);
    EXPECT_EQ(twips_to_pixels(1e20f, 1), 10000000);  // clamped far beyond any screen
    EXPECT_EQ(twips_to_pixels(1e30f, 1e-30f), 0);    // not a number of pixels at all
    EXPECT_EQ(twips_to_himetric(1440), 2540);
    EXPECT_EQ(twips_to_himetric(8190), 14446);  // 14446.25
}

}  // namespace
}  // namespace tav
