#pragma once
// A control of either kind made in the test (its code linked in), optionally
// sited in Wine's container at its natural size, against the registered
// simulated SDK, with every message box the thread shows caught and closed;
// and what the tests read back from its face: the indicators, the label and
// which boxes hold a picture.
#include "framework/com_ptr.h"
#include "framework/face.h"
#include "tests/support/atl_host.h"
#include "tests/support/box_catcher.h"
#include "tests/support/built_library.h"
#include "tests/support/control_session.h"
#include "tests/support/face_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tav::support {

template <class Row>
class hosted_control : public control_session {
protected:
    using control_interface = typename Row::control_interface;

    void SetUp() override {
        control_session::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(boxes.hooked()) << "message boxes would wait for a user";
        ASSERT_EQ(Row::create(Row::dual(), control.put_void()), S_OK);
    }

    void TearDown() override {
        if (host) host->close();
        host.reset();
        control.reset();
        // The catcher closes every box, so one a control never shows must fail here.
        if constexpr (!Row::shows_message_boxes) {
            for (const auto& box : boxes.seen())
                ADD_FAILURE() << Row::name << " showed a message box: \"" << support::narrow(box.title) << "\", \""
                              << support::narrow(box.text) << "\"";
        }
        control_session::TearDown();
    }

    // Sites the control in Wine's container, at its natural size at 15 twips
    // per pixel, or at the size given (its natural size at another scale).
    void host_in_container(int width = Row::face_width, int height = Row::face_height) {
        host.emplace(width, height);
        ASSERT_TRUE(host->ready()) << "no atl.dll container";
        ASSERT_EQ(host->attach(control.get()), S_OK);
    }

    face& surface() const { return Row::surface(control.get()); }

    // Each indicator as "red hidden", "green shown", ..., left to right.
    std::vector<std::string> indicators() const {
        std::vector<std::string> shown;
        for (int i = 0; i < Row::boxes; ++i) shown.push_back(indicator_text(surface().shape(L"dot", face_index(i))));
        return shown;
    }
    std::wstring label() const { return std::wstring(surface().label(L"lblQuality").text()); }
    // Which boxes hold a picture, as "0101".
    std::string pictures() const {
        std::string held;
        for (int i = 0; i < Row::boxes; ++i) held += surface().picture(L"picSample", face_index(i)).picture() ? '1' : '0';
        return held;
    }

    // The face's index of box or indicator i: a single one has none.
    static int face_index(int i) noexcept { return Row::boxes == 1 ? no_index : i; }

    // Create and Run, with the log of both taken away.
    void start() {
        ASSERT_EQ(control->Create(), S_OK);
        ASSERT_EQ(control->Run(), S_OK);
        sdk.clear_log();
    }

    // Declared first, so that it outlives the control: a box the control
    // shows while it goes is still caught.
    box_catcher boxes;
    com_ptr<control_interface> control;
    std::optional<atl_host> host;
};

}  // namespace tav::support
