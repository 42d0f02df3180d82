#pragma once
// The fixture for tests of a control against the simulated SDK: OLE on the
// thread, the simulator reset, and at the end the checks that no control and
// no simulated object outlived the test. A test lets go of its controls (and
// closes its hosts) before it ends; a derived fixture that keeps any in
// members releases them in its own TearDown before calling this one.
#include <windows.h>

#include "framework/implements.h"
#include "framework/twips.h"
#include "tests/support/simulated_sdk.h"

#include <gtest/gtest.h>

namespace tav::support {

class control_session : public ::testing::Test {
protected:
    void SetUp() override {
        // S_FALSE once Wine's container has initialised OLE on the thread for itself.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ole_ = true;
        ASSERT_TRUE(sdk.open()) << "is tavsim.dll registered (fixture simulator_registered)?";
        ASSERT_EQ(sdk.live_objects(), 0) << "an earlier test left simulated objects behind";
        objects_before_ = module::count();
    }

    void TearDown() override {
        clear_twips_per_pixel_override();
        if (!ole_) return;
        pump_messages();
        EXPECT_EQ(module::count(), objects_before_) << "objects of this module outlived the test";
        if (sdk) {
            EXPECT_EQ(sdk.live_objects(), 0) << "simulated SDK objects outlived their owners";
        }
        sdk.close();
        OleUninitialize();
        ole_ = false;
    }

    // Dispatches what is waiting in the thread's queue.
    static void pump_messages() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    simulated_sdk sdk;

private:
    bool ole_ = false;
    long objects_before_ = 0;
};

}  // namespace tav::support
