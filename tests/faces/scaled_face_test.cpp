// The faces drawn through IViewObject::Draw into rectangles 1, 2 and 6.25 times
// their size on screen (6.25: a 600 dpi page), into a memory DC (in pixels, or
// mapped to ten units a pixel), an enhanced and an old-style metafile played
// back, and with a target device named:
// each box, indicator and label sits at its place in twips scaled, in its
// colours, its border and outline as many pixels wide as the scale, and the
// label's text as large; nothing is drawn outside the bounds.
#include "tests/container/controls.h"
#include "tests/faces/canvas.h"
#include "tests/faces/solid_picture.h"
#include "tests/support/atl_host.h"

#include "framework/error.h"

#include <gtest/gtest.h>

#include <olectl.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tav::testing {
namespace {

// Where each face puts its elements, in twips.
struct face_layout {
    const control_kind* kind;
    std::vector<twips_rect> boxes;
    std::vector<twips_rect> dots;
    twips_rect label;
};

const face_layout enrollment{&reg_tav,
                             {{120, 120, 1815, 2655}, {2160, 120, 1815, 2655}, {4200, 120, 1815, 2655},
                              {6240, 120, 1815, 2655}},
                             {{840, 2880, 255, 255}, {2880, 2880, 255, 255}, {4920, 2880, 255, 255},
                              {6960, 2880, 255, 255}},
                             {120, 3360, 2895, 255}};
const face_layout verification{&ver_tav, {{120, 120, 1695, 2655}}, {{840, 2880, 255, 255}}, {105, 3225, 1695, 375}};

enum class device { memory, enhanced_metafile, old_metafile, target_device, mapped_memory };

const char* name_of(device d) {
    switch (d) {
        case device::memory: return "MemoryDC";
        case device::enhanced_metafile: return "EnhancedMetafile";
        case device::old_metafile: return "OldMetafile";
        case device::target_device: return "TargetDevice";
        case device::mapped_memory: return "MemoryDCInTenthsOfAPixel";
    }
    return "?";
}

struct scaled_case {
    const face_layout* face;
    float zoom;
    device target;
};

constexpr float screen_twips_per_pixel = 15;
constexpr int margin = 5;  // untouched pixels around the bounds
constexpr COLORREF picture_colour = RGB(0, 0, 200);
constexpr COLORREF green = RGB(0, 128, 0);
constexpr COLORREF red = RGB(255, 0, 0);

COLORREF surface_colour() { return GetSysColor(COLOR_BTNFACE); }

bool dark(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; }

// A target device record naming the display, with the names after the header.
std::vector<BYTE> display_device() {
    const wchar_t name[] = L"DISPLAY";
    const WORD header = offsetof(DVTARGETDEVICE, tdData);
    std::vector<BYTE> record(header + 2 * sizeof name);
    auto* td = reinterpret_cast<DVTARGETDEVICE*>(record.data());
    td->tdSize = static_cast<DWORD>(record.size());
    td->tdDriverNameOffset = header;
    td->tdDeviceNameOffset = header + sizeof name;
    td->tdPortNameOffset = 0;
    td->tdExtDevmodeOffset = 0;
    std::memcpy(record.data() + header, name, sizeof name);
    std::memcpy(record.data() + header + sizeof name, name, sizeof name);
    return record;
}

class ScaledFace : public ::testing::TestWithParam<scaled_case> {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        override_twips_per_pixel(screen_twips_per_pixel, screen_twips_per_pixel);
        control = make_control<IUnknown>(*GetParam().face->kind);
        ASSERT_TRUE(control);
        // A face in use: a picture in the first box, the first indicator green
        // and, where there are several, the last one hidden.
        face& f = base_of(*GetParam().face->kind, control.get()).surface();
        const bool single = GetParam().face->boxes.size() == 1;
        picture = solid_picture(picture_colour);
        ASSERT_TRUE(picture);
        f.picture(L"picSample", single ? no_index : 0).set_picture(picture.get());
        f.shape(L"dot", single ? no_index : 0).set_fill_colour(0x008000);
        if (!single) f.shape(L"dot", static_cast<int>(GetParam().face->dots.size()) - 1).set_visible(false);
    }
    void TearDown() override {
        control.reset();
        picture.reset();
        clear_twips_per_pixel_override();
        CoUninitialize();
    }

    float zoom() const { return GetParam().zoom; }
    int line() const { return static_cast<int>(std::lround(zoom())); }
    // Pixels of slack for a scale that does not divide the bounds exactly, and
    // for an enhanced metafile's playback (its frame is in whole hundredths of
    // a millimetre).
    int slack() const {
        return zoom() == std::floor(zoom()) && GetParam().target != device::enhanced_metafile ? 0 : 1;
    }
    int natural_width() const { return static_cast<int>(std::ceil(GetParam().face->kind->width_twips / 15)); }
    int natural_height() const { return static_cast<int>(std::ceil(GetParam().face->kind->height_twips / 15)); }
    int width() const { return static_cast<int>(std::lround(natural_width() * zoom())); }
    int height() const { return static_cast<int>(std::lround(natural_height() * zoom())); }

    // An element's pixels at the scale, inside the margin.
    RECT place(const twips_rect& r) const {
        const auto at = [&](float twips) {
            return margin + static_cast<LONG>(std::lround(twips * zoom() / screen_twips_per_pixel));
        };
        return {at(r.left), at(r.top), at(r.left + r.width), at(r.top + r.height)};
    }

    HRESULT draw(HDC dc, DVTARGETDEVICE* td = nullptr, HDC target = nullptr, int units_per_pixel = 1) const {
        com_ptr<IViewObject> view;
        TAV_RETURN_IF_FAILED(control->QueryInterface(IID_IViewObject, view.put_void()));
        const int u = units_per_pixel;
        const RECTL bounds{u * margin, u * margin, u * (margin + width()), u * (margin + height())};
        return view->Draw(DVASPECT_CONTENT, -1, nullptr, td, target, dc, &bounds, nullptr, nullptr, 0);
    }

    // The face drawn into the case's device, as pixels.
    void draw_onto(canvas& on) const {
        switch (GetParam().target) {
            case device::memory:
                ASSERT_EQ(draw(on.dc()), S_OK);
                break;
            case device::mapped_memory: {
                // Bounds in the DC's logical units, as a container that maps
                // them to its page hands them over: ten to a pixel here.
                const int saved = SaveDC(on.dc());
                SetMapMode(on.dc(), MM_ANISOTROPIC);
                SetWindowExtEx(on.dc(), 10 * on.width(), 10 * on.height(), nullptr);
                SetViewportExtEx(on.dc(), on.width(), on.height(), nullptr);
                EXPECT_EQ(draw(on.dc(), nullptr, nullptr, 10), S_OK);
                RestoreDC(on.dc(), saved);
                break;
            }
            case device::target_device: {
                std::vector<BYTE> td = display_device();
                HDC information = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
                ASSERT_TRUE(information);
                EXPECT_EQ(draw(on.dc(), reinterpret_cast<DVTARGETDEVICE*>(td.data()), information), S_OK);
                DeleteDC(information);
                break;
            }
            case device::enhanced_metafile: {
                HDC screen = GetDC(nullptr);
                // The frame, in hundredths of a millimetre, of the whole canvas on the screen.
                const RECT frame{0, 0, MulDiv(on.width(), GetDeviceCaps(screen, HORZSIZE) * 100,
                                              GetDeviceCaps(screen, HORZRES)),
                                 MulDiv(on.height(), GetDeviceCaps(screen, VERTSIZE) * 100,
                                        GetDeviceCaps(screen, VERTRES))};
                HDC recording = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
                ReleaseDC(nullptr, screen);
                ASSERT_TRUE(recording);
                EXPECT_EQ(draw(recording), S_OK);
                HENHMETAFILE recorded = CloseEnhMetaFile(recording);
                ASSERT_TRUE(recorded);
                const RECT all{0, 0, on.width(), on.height()};
                EXPECT_TRUE(PlayEnhMetaFile(on.dc(), recorded, &all));
                DeleteEnhMetaFile(recorded);
                break;
            }
            case device::old_metafile: {
                HDC recording = CreateMetaFileW(nullptr);
                ASSERT_TRUE(recording);
                EXPECT_EQ(draw(recording), S_OK);
                HMETAFILE recorded = CloseMetaFile(recording);
                ASSERT_TRUE(recorded);
                EXPECT_TRUE(PlayMetaFile(on.dc(), recorded));
                DeleteMetaFile(recorded);
                break;
            }
        }
        GdiFlush();
    }

    // Records each pixel that is not as expected, named.
    struct findings {
        explicit findings(const canvas& c) : on(c) {}
        const canvas& on;
        std::ostringstream wrong;
        int count = 0;
        void expect(int x, int y, bool good, const char* what) {
            if (good) return;
            if (count++ < 12)
                wrong << "\n  " << what << " at (" << x << ", " << y << "): 0x" << std::hex << on.pixel(x, y)
                      << std::dec;
        }
        void expect(int x, int y, COLORREF colour, const char* what) { expect(x, y, on.pixel(x, y) == colour, what); }
    };

    void check_box(findings& f, const RECT& r, COLORREF inside) const {
        const int w = line(), s = slack();
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        if (w > 2 * s) {  // a band wide enough to hit whatever the rounding
            f.expect(r.left + w / 2, cy, GetSysColor(COLOR_BTNSHADOW), "box border, outer left");
            f.expect(cx, r.top + w / 2, GetSysColor(COLOR_BTNSHADOW), "box border, outer top");
            f.expect(r.right - 1 - w / 2, cy, GetSysColor(COLOR_BTNHIGHLIGHT), "box border, outer right");
            f.expect(cx, r.bottom - 1 - w / 2, GetSysColor(COLOR_BTNHIGHLIGHT), "box border, outer bottom");
            f.expect(r.left + w + w / 2, cy, GetSysColor(COLOR_3DDKSHADOW), "box border, inner left");
            f.expect(r.right - 1 - w - w / 2, cy, GetSysColor(COLOR_3DLIGHT), "box border, inner right");
        }
        f.expect(r.left - 1 - s, cy, surface_colour(), "left of a box");
        f.expect(r.right + s, cy, surface_colour(), "right of a box");
        f.expect(cx, r.bottom + s, surface_colour(), "under a box");
        f.expect(cx, cy, inside, "inside a box");
        f.expect(r.left + 2 * w + s, r.top + 2 * w + s, inside, "inside a box, top left");
        f.expect(r.right - 1 - 2 * w - s, r.bottom - 1 - 2 * w - s, inside, "inside a box, bottom right");
    }

    void check_dot(findings& f, const RECT& r, bool shown, COLORREF fill) const {
        const int w = line(), s = slack();
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        f.expect(cx, cy, shown ? fill : surface_colour(), "an indicator's centre");
        f.expect(r.left - 1 - s, cy, surface_colour(), "left of an indicator");
        f.expect(r.left + s, r.top + s, surface_colour(), "an indicator's corner");
        if (shown && w > 2 * s) {
            f.expect(r.left + w / 2, cy, dark(f.on.pixel(r.left + w / 2, cy)), "an indicator's outline, left");
            f.expect(cx, r.bottom - 1 - w / 2, dark(f.on.pixel(cx, r.bottom - 1 - w / 2)),
                     "an indicator's outline, bottom");
            f.expect(r.left + w + 1 + s, cy, fill, "an indicator, inside its outline");
        }
    }

    com_ptr<IUnknown> control;
    com_ptr<IPictureDisp> picture;
};

// The label's text: how many dark pixels, and how many rows they span.
struct ink {
    int pixels = 0;
    int rows = 0;
};

ink ink_in(const canvas& on, const RECT& r) {
    ink found;
    int first = -1, last = -1;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (dark(on.pixel(x, y))) {
                ++found.pixels;
                if (first < 0) first = y;
                last = y;
            }
    found.rows = first < 0 ? 0 : last - first + 1;
    return found;
}

TEST_P(ScaledFace, EachElementSitsAtItsScaledPlaceInItsColours) {
    const face_layout& layout = *GetParam().face;
    canvas on(width() + 2 * margin, height() + 2 * margin);
    draw_onto(on);
    if (HasFatalFailure()) return;
    findings f{on};
    const int s = slack();

    // The surface fills the bounds and nothing more.
    f.expect(margin + s, margin + s, surface_colour(), "the surface, top left");
    f.expect(margin + width() - 1 - s, margin + height() - 1 - s, surface_colour(), "the surface, bottom right");
    f.expect(margin - 1, margin + height() / 2, untouched, "left of the bounds");
    f.expect(margin + width() + s, margin + height() / 2, untouched, "right of the bounds");
    f.expect(margin + width() / 2, margin + height() + s, untouched, "under the bounds");

    for (std::size_t i = 0; i < layout.boxes.size(); ++i)
        check_box(f, place(layout.boxes[i]), i == 0 ? picture_colour : surface_colour());
    for (std::size_t i = 0; i < layout.dots.size(); ++i) {
        const bool hidden = layout.dots.size() > 1 && i == layout.dots.size() - 1;
        check_dot(f, place(layout.dots[i]), !hidden, i == 0 ? green : red);
    }
    EXPECT_EQ(f.count, 0) << GetParam().face->kind->name << " at " << zoom() << " times, "
                          << name_of(GetParam().target) << ":" << f.wrong.str();
}

TEST_P(ScaledFace, TheLabelsTextGrowsWithTheScaleAndStaysInItsPlace) {
    const face_layout& layout = *GetParam().face;
    // The screen's face: the same control drawn at its own size, in memory.
    canvas screen(natural_width() + 2 * margin, natural_height() + 2 * margin);
    {
        com_ptr<IViewObject> view;
        ASSERT_EQ(control->QueryInterface(IID_IViewObject, view.put_void()), S_OK);
        const RECTL bounds{margin, margin, margin + natural_width(), margin + natural_height()};
        ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, screen.dc(), &bounds, nullptr, nullptr,
                             0),
                  S_OK);
    }
    const auto at_one = [&](float twips) { return margin + static_cast<LONG>(std::lround(twips / 15)); };
    const twips_rect& l = layout.label;
    const ink natural =
        ink_in(screen, {at_one(l.left), at_one(l.top), at_one(l.left + l.width), at_one(l.top + l.height)});
    ASSERT_GT(natural.pixels, 10);

    canvas on(width() + 2 * margin, height() + 2 * margin);
    draw_onto(on);
    if (HasFatalFailure()) return;
    RECT label = place(l);
    InflateRect(&label, slack(), slack());
    const ink scaled = ink_in(on, label);
    const float area = zoom() * zoom();
    EXPECT_GT(scaled.pixels, natural.pixels * area / 2) << "the text did not grow with the scale";
    EXPECT_LT(scaled.pixels, natural.pixels * area * 2);
    EXPECT_GE(scaled.rows, natural.rows * zoom() * 0.6f);
    EXPECT_LE(scaled.rows, natural.rows * zoom() * 1.6f + 1);
    // Nothing of it beyond its rectangle: right of it and under it.
    EXPECT_EQ(ink_in(on, {label.right, label.top, margin + width(), label.bottom}).pixels, 0);
    EXPECT_EQ(ink_in(on, {label.left, label.bottom, label.right, margin + height()}).pixels, 0);
}

TEST_P(ScaledFace, WhatTheDeviceShowsIsWhatAMemoryDrawingShows) {
    if (GetParam().target == device::memory) GTEST_SKIP() << "the reference itself";
    canvas shown(width() + 2 * margin, height() + 2 * margin);
    draw_onto(shown);
    if (HasFatalFailure()) return;
    canvas reference(shown.width(), shown.height());
    ASSERT_EQ(draw(reference.dc()), S_OK);
    long differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != reference.pixel(x, y);
    // A metafile played back at the size it was recorded at, or a DC that
    // rounds in units finer than its pixels, may round a few edges and the
    // font's size the other way.
    const bool rounds_elsewhere =
        GetParam().target == device::enhanced_metafile || GetParam().target == device::mapped_memory;
    const long allowed = rounds_elsewhere ? static_cast<long>(shown.width()) * shown.height() / 100 : 0;
    EXPECT_LE(differing, allowed) << "of " << shown.width() * shown.height() << " pixels";
}

// The control's own size, against which the bounds scale: its site's
// rectangle in place (whatever extent the container set), else its extent.
class ScaledSize : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        override_twips_per_pixel(15, 15);
    }
    void TearDown() override {
        clear_twips_per_pixel_override();
        CoUninitialize();
    }

    static HRESULT draw(IUnknown* control, HDC dc, int width, int height) {
        com_ptr<IViewObject> view;
        TAV_RETURN_IF_FAILED(control->QueryInterface(IID_IViewObject, view.put_void()));
        const RECTL bounds{0, 0, width, height};
        return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    }
    static HRESULT draw(IUnknown* control, const canvas& on, int width, int height) {
        return draw(control, on.dc(), width, height);
    }

    static long differing(const canvas& a, const canvas& b, const RECT& area) {
        long n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
};

TEST_F(ScaledSize, InPlaceTheSitesRectangleIsTheSizeNotTheContainersExtent) {
    for (const control_kind* kind : {&reg_tav, &ver_tav}) {
        SCOPED_TRACE(kind->name);
        const int width = static_cast<int>(std::ceil(kind->width_twips / 15));
        const int height = static_cast<int>(std::ceil(kind->height_twips / 15));
        auto hosted = make_control<IUnknown>(*kind);
        support::atl_host host(width, height);
        ASSERT_TRUE(host.ready()) << "no atl.dll container";
        ASSERT_EQ(host.attach(hosted.get()), S_OK);
        auto alone = make_control<IUnknown>(*kind);  // its extent is its natural size
        canvas in_place(2 * width, 2 * height), out_of_place(2 * width, 2 * height);
        ASSERT_EQ(draw(hosted.get(), in_place, 2 * width, 2 * height), S_OK);
        ASSERT_EQ(draw(alone.get(), out_of_place, 2 * width, 2 * height), S_OK);
        EXPECT_EQ(differing(in_place, out_of_place, {0, 0, 2 * width, 2 * height}), 0);
        // Twice as large: the first box's border sits at twice its place (8, 8).
        EXPECT_EQ(in_place.pixel(16, 100), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(in_place.pixel(15, 100), surface_colour());
        host.close();
    }
}

TEST_F(ScaledSize, AControlMadeSmallerShowsTheSameCutOffPartTwiceAsLarge) {
    // 4000 twips wide: the first two boxes (RegTav), as on screen.
    auto control = make_control<IOleObject>(reg_tav);
    auto whole = make_control<IOleObject>(reg_tav);
    SIZEL narrow{static_cast<LONG>(std::lround(4000 * 2540.0 / 1440)), static_cast<LONG>(std::lround(3765 * 2540.0 / 1440))};
    ASSERT_EQ(control->SetExtent(DVASPECT_CONTENT, &narrow), S_OK);
    const int cut = static_cast<int>(std::lround(2 * 4000.0 / 15));
    canvas part(2 * 546, 2 * 251), all(2 * 546, 2 * 251);
    ASSERT_EQ(draw(control.get(), part, cut, 2 * 251), S_OK);
    ASSERT_EQ(draw(whole.get(), all, 2 * 546, 2 * 251), S_OK);
    EXPECT_EQ(differing(part, all, {0, 0, cut, 2 * 251}), 0);
    EXPECT_EQ(part.pixel(cut, 100), untouched);
    EXPECT_EQ(part.pixel(2 * 280 + 4, 100), untouched);  // the third box is not drawn
}

// A picture that is no bitmap (an icon) in an old-style metafile, which
// cannot take the picture's own drawing: drawn in memory and recorded as pixels.
TEST_F(ScaledSize, AnOldMetafileShowsAPictureThatIsNoBitmapAsAMemoryDrawingDoes) {
    auto control = make_control<IUnknown>(ver_tav);
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ICON;
    description.icon.hicon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND));
    com_ptr<IPictureDisp> icon;
    ASSERT_EQ(OleCreatePictureIndirect(&description, IID_IPictureDisp, FALSE, icon.put_void()), S_OK);
    base_of(ver_tav, control.get()).surface().picture(L"picSample").set_picture(icon.get());
    canvas memory(260, 506), played(260, 506);
    ASSERT_EQ(draw(control.get(), memory, 260, 506), S_OK);
    HDC recording = CreateMetaFileW(nullptr);
    ASSERT_TRUE(recording);
    EXPECT_EQ(draw(control.get(), recording, 260, 506), S_OK);
    HMETAFILE recorded = CloseMetaFile(recording);
    ASSERT_TRUE(recorded);
    EXPECT_TRUE(PlayMetaFile(played.dc(), recorded));
    DeleteMetaFile(recorded);
    GdiFlush();
    // The box's inside, at twice its place: the icon covers part of it in both.
    const RECT inside{2 * 8 + 4, 2 * 8 + 4, 2 * 121 - 4, 2 * 185 - 4};
    long drawn = 0, shown = 0;
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x) {
            drawn += memory.pixel(x, y) != surface_colour();
            shown += played.pixel(x, y) != surface_colour();
        }
    EXPECT_GT(drawn, 1000);
    EXPECT_GT(shown, drawn * 9 / 10);
    EXPECT_LT(shown, drawn * 11 / 10);
}

std::vector<scaled_case> all_cases() {
    std::vector<scaled_case> cases;
    for (const face_layout* face : {&enrollment, &verification})
        for (const float zoom : {1.0f, 2.0f, 6.25f})
            for (const device d : {device::memory, device::enhanced_metafile, device::old_metafile,
                                   device::target_device, device::mapped_memory})
                cases.push_back({face, zoom, d});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothControls, ScaledFace, ::testing::ValuesIn(all_cases()), [](const auto& info) {
    const scaled_case& c = info.param;
    std::string zoom = std::to_string(static_cast<int>(c.zoom * 100));
    return std::string(c.face->kind->name) + "_" + zoom + "_percent_" + name_of(c.target);
});

}  // namespace
}  // namespace tav::testing
