#pragma once
// A VerTav in the fixture both controls share (made in the test, optionally
// hosted in Wine's container, against the registered simulated SDK), and
// what only it has to read back and do: the one indicator, the box's
// picture, the captured template, Compare and Results.
#include "verify/ver_tav.h"
#include "verify/ver_tav_face.h"
#include "framework/bstr.h"
#include "tests/support/control_rows.h"
#include "tests/support/done_sink.h"
#include "tests/support/face_reading.h"
#include "tests/support/box_catcher.h"
#include "tests/support/hosted_control.h"

#include <gtest/gtest.h>

#include <string>

namespace tav::verify {

// Natural size in pixels at 15 twips per pixel.
inline constexpr int face_width = support::ver_tav_row::face_width;
inline constexpr int face_height = support::ver_tav_row::face_height;

inline constexpr HRESULT object_not_set = static_cast<HRESULT>(0x800A005B);
inline constexpr HRESULT type_mismatch = static_cast<HRESULT>(0x800A000D);
inline constexpr HRESULT overflow = static_cast<HRESULT>(0x800A0006);

using support::box_catcher;
using support::screen_pixels_per_inch;
using support::seen_box;

// What Compare answered, and what it left in the host's variables.
struct comparison {
    HRESULT hr;
    LONG verdict;
    double score;
};

class verification : public support::hosted_control<support::ver_tav_row> {
protected:
    ver_tav& vertav() const { return *static_cast<ver_tav*>(control.get()); }

    // "red hidden", "green shown", ...
    std::string indicator() const { return support::indicator_text(surface().shape(element::dot)); }
    IPictureDisp* picture() const { return surface().picture(element::pic_sample).picture(); }

    // Create and Run, with the log of both taken away.
    void start_capture() { start(); }
    // A capture of `finger` that ends in the SDK's Done, the log taken away.
    void capture(LONG finger) {
        start_capture();
        ASSERT_EQ(sdk.sample(0), S_OK);
        ASSERT_EQ(sdk.done(finger), S_OK);
        sdk.clear_log();
    }

    // Compare with the host's variables: the score starts at `score_before`.
    comparison compare(std::wstring_view text, double level = 7, double score_before = -12345) const {
        const unique_bstr regtemp(text);
        BSTR variable = regtemp.get();  // the host's variable, by reference
        double score = score_before;
        double slevel = level;
        LONG verdict = -99;
        const HRESULT hr = control->Compare(&variable, &score, &slevel, &verdict);
        EXPECT_EQ(variable, regtemp.get()) << "Compare replaced the host's text";
        EXPECT_EQ(unique_bstr::view_of(variable), text) << "Compare changed the host's text";
        EXPECT_EQ(slevel, level) << "Compare changed the level";
        return {hr, verdict, score};
    }
    comparison compare_finger(LONG finger, double level = 7, double score_before = -12345) const {
        return compare(sdk.template_hex(finger), level, score_before);
    }

    LONG results() const {
        LONG verdict = -99;
        EXPECT_EQ(control->Results(&verdict), S_OK);
        return verdict;
    }
};

}  // namespace tav::verify
