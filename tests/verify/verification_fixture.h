#pragma once
// A VerTav made in the test (its code linked in), optionally hosted in Wine's
// container, against the registered simulated SDK; what the tests read back
// from it: the indicator, the box, the label, the captured template.
#include "verify/ver_tav.h"
#include "verify/ver_tav_face.h"
#include "framework/bstr.h"
#include "tests/support/atl_host.h"
#include "tests/support/control_session.h"
#include "tests/support/done_sink.h"
#include "tests/support/face_reading.h"
#include "tests/verify/box_catcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tav::verify {

// Natural size in pixels at 15 twips per pixel.
inline constexpr int face_width = 130;
inline constexpr int face_height = 253;

inline constexpr HRESULT object_not_set = static_cast<HRESULT>(0x800A005B);
inline constexpr HRESULT type_mismatch = static_cast<HRESULT>(0x800A000D);
inline constexpr HRESULT overflow = static_cast<HRESULT>(0x800A0006);

using support::screen_pixels_per_inch;

// What Compare answered, and what it left in the host's variables.
struct comparison {
    HRESULT hr;
    LONG verdict;
    double score;
};

class verification : public support::control_session {
protected:
    void SetUp() override {
        control_session::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(boxes.hooked()) << "message boxes would wait for a user";
        ASSERT_EQ(create_ver_tav(IID__VerTav, control.put_void()), S_OK);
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

    ver_tav& vertav() const { return *static_cast<ver_tav*>(control.get()); }
    face& surface() const { return vertav().surface(); }

    // "red hidden", "green shown", ...
    std::string indicator() const { return support::indicator_text(surface().shape(element::dot)); }
    IPictureDisp* picture() const { return surface().picture(element::pic_sample).picture(); }
    std::wstring label() const { return std::wstring(surface().label(element::lbl_quality).text()); }

    // Create and Run, with the log of both taken away.
    void start_capture() {
        ASSERT_EQ(control->Create(), S_OK);
        ASSERT_EQ(control->Run(), S_OK);
        sdk.clear_log();
    }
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

    // Every box the thread shows is caught and closed, expected or not.
    box_catcher boxes;
    com_ptr<_VerTav> control;
    std::optional<support::atl_host> host;
};

}  // namespace tav::verify
