#pragma once
// A RegTav in the fixture both controls share (made in the test, optionally
// hosted in Wine's container, against the registered simulated SDK), and
// what only it has to read back: the boxes' pictures, sampleIndex and the
// template text.
#include "enroll/reg_tav.h"
#include "enroll/reg_tav_face.h"
#include "framework/bstr.h"
#include "tests/support/control_rows.h"
#include "tests/support/done_sink.h"
#include "tests/support/face_reading.h"
#include "tests/support/hosted_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tav::enroll {

// Natural size in pixels at 15 twips per pixel.
inline constexpr int face_width = support::reg_tav_row::face_width;
inline constexpr int face_height = support::reg_tav_row::face_height;

using support::indicator_text;
using support::screen_pixels_per_inch;

inline const std::vector<std::string> all_red_hidden(4, "red hidden");

class enrollment : public support::hosted_control<support::reg_tav_row> {
protected:
    reg_tav& regtav() const { return *static_cast<reg_tav*>(control.get()); }

    IPictureDisp* picture_in(int box) const { return surface().picture(element::pic_sample, box).picture(); }
    SHORT sample_index() const { return regtav().sample_index(); }

    std::wstring template_text() const {
        unique_bstr text;
        EXPECT_EQ(control->GetTemplate(text.put()), S_OK);
        return std::wstring(text.view());
    }

    // Create and Run, with the log of both taken away.
    void start_enrollment() { start(); }
};

}  // namespace tav::enroll
