#pragma once
// A RegTav made in the test (its code linked in), optionally hosted in Wine's
// container, against the registered simulated SDK; what the tests read back
// from it: the indicators, the boxes, the label and sampleIndex.
#include "enroll/reg_tav.h"
#include "enroll/reg_tav_face.h"
#include "framework/bstr.h"
#include "tests/support/atl_host.h"
#include "tests/support/control_session.h"
#include "tests/support/done_sink.h"
#include "tests/support/face_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tav::enroll {

// Natural size in pixels at 15 twips per pixel.
inline constexpr int face_width = 546;
inline constexpr int face_height = 251;

using support::indicator_text;
using support::screen_pixels_per_inch;

inline const std::vector<std::string> all_red_hidden(4, "red hidden");

class enrollment : public support::control_session {
protected:
    void SetUp() override {
        control_session::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(create_reg_tav(IID__RegTav, control.put_void()), S_OK);
    }

    void TearDown() override {
        if (host) host->close();
        host.reset();
        control.reset();
        control_session::TearDown();
    }

    // Sites the control in Wine's container, at its natural size.
    void host_in_container() {
        host.emplace(face_width, face_height);
        ASSERT_TRUE(host->ready()) << "no atl.dll container";
        ASSERT_EQ(host->attach(control.get()), S_OK);
    }

    reg_tav& regtav() const { return *static_cast<reg_tav*>(control.get()); }
    face& surface() const { return regtav().surface(); }

    std::vector<std::string> indicators() const {
        std::vector<std::string> shown;
        for (int i = 0; i < sample_boxes; ++i) shown.push_back(indicator_text(surface().shape(element::dot, i)));
        return shown;
    }
    // Which boxes hold a picture, as "0101".
    std::string pictures() const {
        std::string held;
        for (int i = 0; i < sample_boxes; ++i) held += surface().picture(element::pic_sample, i).picture() ? '1' : '0';
        return held;
    }
    IPictureDisp* picture_in(int box) const { return surface().picture(element::pic_sample, box).picture(); }
    std::wstring label() const { return std::wstring(surface().label(element::lbl_quality).text()); }
    SHORT sample_index() const { return regtav().sample_index(); }

    std::wstring template_text() const {
        unique_bstr text;
        EXPECT_EQ(control->GetTemplate(text.put()), S_OK);
        return std::wstring(text.view());
    }

    // Create and Run, with the log of both taken away.
    void start_enrollment() {
        ASSERT_EQ(control->Create(), S_OK);
        ASSERT_EQ(control->Run(), S_OK);
        sdk.clear_log();
    }

    com_ptr<_RegTav> control;
    std::optional<support::atl_host> host;
};

}  // namespace tav::enroll
