// What a control's own window shows after it repaints only what changed: after
// each step of an enrollment and of a verification, with the window painted
// through its update region alone, every pixel read back from the window's DC
// equals a full IViewObject::Draw of the face, at 96, 120 and 144 pixels per
// inch; a picture set again with new pixels shows them; and a capture of the
// window (PrintWindow, WM_PRINTCLIENT) equals the window.
// A region left out of the invalidation stays stale; a region drawn at the
// wrong place shows clipped or shifted elements; both differ from the Draw.
#include "enroll/reg_tav.h"
#include "framework/bstr.h"
#include "framework/control_base.h"
#include "framework/gdi.h"
#include "tests/support/atl_host.h"
#include "tests/support/control_session.h"
#include "tests/support/pixel_probe.h"
#include "tests/support/box_catcher.h"
#include "tests/support/face_reading.h"
#include "verify/ver_tav.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tav {
namespace {

// The window's client area as its DC gives it, read into a 32-bit DIB.
class window_copy {
public:
    window_copy(HWND window, int width, int height) : surface_(width, height) {
        HDC own = GetDC(window);
        if (!surface_.ready() || !own) {
            if (own) ReleaseDC(window, own);
            return;
        }
        const selection with_bitmap(surface_.dc(), surface_.bitmap());
        copied_ = BitBlt(surface_.dc(), 0, 0, width, height, own, 0, 0, SRCCOPY) != FALSE;
        ReleaseDC(window, own);
        GdiFlush();
    }

    bool copied() const noexcept { return copied_; }
    COLORREF at(int x, int y) const { return copied_ ? surface_.at(x, y) : CLR_INVALID; }

private:
    support::dib_surface surface_;
    bool copied_ = false;
};

struct step {
    const char* name;
    std::function<HRESULT()> run;
};

// One control of either kind, hosted at its natural size for the scale.
struct kind {
    const char* name;
    HRESULT (*create)(REFIID, void**) noexcept;
    float width;  // twips
    float height;
    // The steps of one whole use, from a new control.
    std::function<std::vector<step>(IDispatch*, const support::simulated_sdk&)> steps;
};

HRESULT call(IDispatch* control, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none{};
    return control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

std::vector<step> enrollment_steps(IDispatch* control, const support::simulated_sdk& sdk) {
    return {
        {"Create", [=] { return call(control, L"Create"); }},
        {"Run", [=] { return call(control, L"Run"); }},
        {"a poor sample", [&] { return sdk.sample(5); }},
        {"a good sample", [&] { return sdk.sample(0); }},
        {"its picture alone", [&] { return sdk.sample_ready(); }},
        {"its quality, good", [&] { return sdk.sample_quality(0); }},
        {"a third good sample", [&] { return sdk.sample(0); }},
        {"the fourth good sample", [&] { return sdk.sample(0); }},
        {"Done", [&] { return sdk.done(2); }},
        {"Remove", [=] { return call(control, L"Remove"); }},
        {"Create again", [=] { return call(control, L"Create"); }},
        {"Run again", [=] { return call(control, L"Run"); }},
    };
}

std::vector<step> verification_steps(IDispatch* control, const support::simulated_sdk& sdk) {
    return {
        {"Create", [=] { return call(control, L"Create"); }},
        {"Run", [=] { return call(control, L"Run"); }},
        {"a poor sample", [&] { return sdk.sample(5); }},
        {"a good sample", [&] { return sdk.sample(0); }},
        {"Done", [&] { return sdk.done(1); }},
        {"Remove", [=] { return call(control, L"Remove"); }},
        {"Create again", [=] { return call(control, L"Create"); }},
        {"Run again", [=] { return call(control, L"Run"); }},
        {"another poor sample", [&] { return sdk.sample(5); }},
    };
}

const kind kinds[] = {
    {"RegTav", &enroll::create_reg_tav, 8190, 3765, &enrollment_steps},
    {"VerTav", &verify::create_ver_tav, 1950, 3795, &verification_steps},
};

struct window_pixels_case {
    const kind* control;
    float per_pixel;  // 0: the screen's own, unchanged
};

class window_pixels : public support::control_session, public ::testing::WithParamInterface<window_pixels_case> {
protected:
    void SetUp() override {
        control_session::SetUp();
        if (HasFatalFailure()) return;
        const auto& c = GetParam();
        if (c.per_pixel > 0) {
            override_twips_per_pixel(c.per_pixel, c.per_pixel);
            per_pixel = c.per_pixel;
        } else {
            if (const char* expected = std::getenv("TAV_EXPECT_PIXELS_PER_INCH")) {
                ASSERT_EQ(support::screen_pixels_per_inch(), std::atoi(expected));
            }
            per_pixel = 1440.0f / static_cast<float>(support::screen_pixels_per_inch());
        }
        width = static_cast<int>(std::ceil(c.control->width / per_pixel));
        height = static_cast<int>(std::ceil(c.control->height / per_pixel));
        ASSERT_EQ(c.control->create(IID_IDispatch, control.put_void()), S_OK);
        host.emplace(width, height);
        ASSERT_TRUE(host->ready()) << "no atl.dll container";
        ASSERT_EQ(host->attach(control.get()), S_OK);
        own = support::control_window(control.get());
        ASSERT_NE(own, nullptr);
        RECT client{};
        GetClientRect(own, &client);
        ASSERT_EQ(client.right, width);
        ASSERT_EQ(client.bottom, height);
        UpdateWindow(own);
    }

    void TearDown() override {
        if (host) host->close();
        host.reset();
        control.reset();
        control_session::TearDown();
    }

    // Empty when the window shows what a full Draw shows, else where it does not.
    std::string differences() const {
        const window_copy shown(own, width, height);
        if (!shown.copied()) return "the window's DC could not be read";
        const support::pixel_probe drawn(control.get(), width, height);
        if (drawn.drawn() != S_OK) return "Draw failed";
        int count = 0;
        std::ostringstream first;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (shown.at(x, y) != drawn.at(x, y) && count++ == 0)
                    first << std::hex << " first at (" << std::dec << x << ", " << y << "): window 0x" << std::hex
                          << shown.at(x, y) << ", Draw 0x" << drawn.at(x, y);
        if (count == 0) return {};
        return std::to_string(count) + " pixels differ," + first.str();
    }

    com_ptr<IDispatch> control;
    std::optional<support::atl_host> host;
    HWND own = nullptr;
    float per_pixel = 15;
    int width = 0;
    int height = 0;
    support::box_catcher boxes;  // whatever a step shows is closed
};

TEST_P(window_pixels, AfterEachStepTheWindowShowsWhatAFullDrawShows) {
    EXPECT_EQ(differences(), "") << "before the first step";
    for (const step& s : GetParam().control->steps(control.get(), sdk)) {
        ASSERT_EQ(s.run(), S_OK) << s.name;
        UpdateWindow(own);  // paints what the step invalidated, and no more
        EXPECT_EQ(differences(), "") << "after " << s.name;
    }
}

// A sample changes the inside of its box and the label: the rest of the window,
// the box's border included, is not repainted.
TEST_P(window_pixels, ASampleInvalidatesTheInsideOfItsBoxAndTheLabelAlone) {
    ASSERT_EQ(call(control.get(), L"Create"), S_OK);
    ASSERT_EQ(call(control.get(), L"Run"), S_OK);
    UpdateWindow(own);
    ASSERT_EQ(sdk.sample(5), S_OK);
    const float f = per_pixel;
    // The first box inside its two-pixel border and the label, as laid out in
    // twips, with a pixel of rounding.
    const bool enrollment = GetParam().control->create == &enroll::create_reg_tav;
    const twips_rect box = enrollment ? twips_rect{120, 120, 1815, 2655} : twips_rect{120, 120, 1695, 2655};
    const twips_rect label = enrollment ? twips_rect{120, 3360, 2895, 255} : twips_rect{105, 3225, 1695, 375};
    unique_region allowed(CreateRectRgn(0, 0, 0, 0));
    for (const auto& [r, border] : {std::pair{box, 2}, std::pair{label, 0}}) {
        RECT pixels = to_pixels(r, {0, 0}, {f, f});
        InflateRect(&pixels, 1 - border, 1 - border);
        unique_region part(CreateRectRgnIndirect(&pixels));
        CombineRgn(allowed.get(), allowed.get(), part.get(), RGN_OR);
    }
    unique_region update(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetUpdateRgn(own, update.get(), FALSE), NULLREGION) << "the sample invalidated nothing";
    unique_region outside(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(CombineRgn(outside.get(), update.get(), allowed.get(), RGN_DIFF), NULLREGION);
    UpdateWindow(own);
    EXPECT_EQ(differences(), "");
}

// Every element moves when the screen's resolution changes under the host: the
// next repaint, whatever a change invalidated, redraws the whole window.
TEST_P(window_pixels, AtANewResolutionTheNextRepaintRedrawsTheWholeWindow) {
    const float other = per_pixel == 15.0f ? 12.0f : 15.0f;
    override_twips_per_pixel(other, other);
    ASSERT_EQ(call(control.get(), L"Create"), S_OK);  // changes the indicators alone
    UpdateWindow(own);
    EXPECT_EQ(differences(), "");
}

// An SDK may hand the same picture object again with new pixels: set again,
// it repaints its box.
TEST_P(window_pixels, ThePictureSetAgainWithNewPixelsShowsThem) {
    const auto steps = GetParam().control->steps(control.get(), sdk);
    for (std::size_t i = 0; i < 4; ++i) ASSERT_EQ(steps[i].run(), S_OK) << steps[i].name;  // up to a good sample
    UpdateWindow(own);
    com_ptr<IOleObject> embedded;
    ASSERT_EQ(control.query(embedded), S_OK);
    face& surface = static_cast<control_base*>(embedded.get())->surface();
    const bool single = GetParam().control->create == &verify::create_ver_tav;
    face_picture& box = surface.picture(L"picSample", single ? no_index : 0);
    ASSERT_TRUE(box.picture());
    com_ptr<IPicture> picture;
    ASSERT_EQ(box.picture()->QueryInterface(IID_IPicture, picture.put_void()), S_OK);
    OLE_HANDLE handle = 0;
    ASSERT_EQ(picture->get_Handle(&handle), S_OK);
    {
        // New pixels in the same bitmap: a solid colour no sample shows.
        const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
        BITMAP shape{};
        ASSERT_TRUE(GetObjectW(bitmap, sizeof shape, &shape));
        const unique_memory_dc dc(nullptr);
        const selection with_bitmap(dc.get(), bitmap);
        const RECT all{0, 0, shape.bmWidth, shape.bmHeight};
        const unique_brush brush(CreateSolidBrush(RGB(0, 0, 200)));
        FillRect(dc.get(), &all, brush.get());
    }
    box.set_picture(box.picture());
    UpdateWindow(own);
    EXPECT_EQ(differences(), "");
    const twips_rect bounds = box.bounds();
    const RECT shown = to_pixels(bounds, {0, 0}, {per_pixel, per_pixel});
    const window_copy now(own, width, height);
    EXPECT_EQ(now.at((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2), RGB(0, 0, 200));
}

// What a capture of the window draws: PrintWindow (WM_PRINT, with its frame or
// its client area alone), and WM_PRINTCLIENT as a form's DrawToBitmap sends it.
struct capture {
    const char* name;
    std::function<void(HWND, HDC)> take;
};

const capture captures[] = {
    {"PrintWindow", [](HWND w, HDC dc) { EXPECT_TRUE(PrintWindow(w, dc, 0)); }},
    {"PrintWindow of the client area", [](HWND w, HDC dc) { EXPECT_TRUE(PrintWindow(w, dc, PW_CLIENTONLY)); }},
    {"WM_PRINTCLIENT", [](HWND w, HDC dc) { SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT); }},
};

TEST_P(window_pixels, ACaptureOfTheWindowShowsTheWindowsOwnPixels) {
    const auto steps = GetParam().control->steps(control.get(), sdk);
    for (std::size_t i = 0; i < 4; ++i) ASSERT_EQ(steps[i].run(), S_OK) << steps[i].name;  // up to a good sample
    UpdateWindow(own);
    const window_copy shown(own, width, height);
    ASSERT_TRUE(shown.copied());
    for (const capture& c : captures) {
        SCOPED_TRACE(c.name);
        support::dib_surface taken(width, height);
        ASSERT_TRUE(taken.ready());
        {
            const selection with_bitmap(taken.dc(), taken.bitmap());
            const RECT all{0, 0, width, height};
            unique_brush fill(CreateSolidBrush(support::never_drawn));
            FillRect(taken.dc(), &all, fill.get());
            c.take(own, taken.dc());
            GdiFlush();
        }
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) count += taken.at(x, y) != shown.at(x, y);
        EXPECT_EQ(count, 0) << "pixels differ from the window's";
    }
}

// At 96, 120 and 144 pixels per inch (15, 12 and 10 twips per pixel), and at
// the screen's own resolution, whatever the prefix sets.
INSTANTIATE_TEST_SUITE_P(controls, window_pixels,
                         ::testing::Values(window_pixels_case{&kinds[0], 15.0f}, window_pixels_case{&kinds[0], 12.0f},
                                           window_pixels_case{&kinds[0], 10.0f}, window_pixels_case{&kinds[0], 0.0f},
                                           window_pixels_case{&kinds[1], 15.0f}, window_pixels_case{&kinds[1], 12.0f},
                                           window_pixels_case{&kinds[1], 10.0f}, window_pixels_case{&kinds[1], 0.0f}),
                         [](const auto& info) {
                             const std::string name = info.param.control->name;
                             if (info.param.per_pixel == 0) return name + "_at_ScreensOwnResolution";
                             return name + "_at_" + std::to_string(static_cast<int>(1440 / info.param.per_pixel)) +
                                    "_pixels_per_inch";
                         });

}  // namespace
}  // namespace tav
