#pragma once
// What every reliability run starts from: an OLE apartment, tavlayer.ocx
// loaded from this build, the registered simulator reset to its start, no
// BSTR cache (so freed strings really leave the heap), a guard that reports
// a crash or a hang with the seed, and an answer to every message box.
#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "simulator/controller_interface.h"
#include "tests/reliability/box_answerer.h"
#include "tests/reliability/library_under_test.h"
#include "tests/reliability/resource_meter.h"
#include "tests/reliability/run_guard.h"
#include "tests/reliability/run_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace tav::reliability {

inline void turn_off_bstr_cache() noexcept {
    using set_no_cache = void WINAPI();
    if (HMODULE oleaut = GetModuleHandleW(L"oleaut32.dll"))
        if (auto off = reinterpret_cast<set_no_cache*>(reinterpret_cast<void*>(GetProcAddress(oleaut, "SetOaNoCache"))))
            off();
}

class reliability_session : public ::testing::Test {
protected:
    static void SetUpTestSuite() { settings(); }

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        turn_off_bstr_cache();
        ASSERT_TRUE(library.loaded()) << "tavlayer.ocx of this build cannot be loaded";
        ASSERT_EQ(CoCreateInstance(sim::clsid_controller, nullptr, CLSCTX_INPROC_SERVER, __uuidof(sim::controller),
                                   sim.put_void()),
                  S_OK)
            << "is tavsim.dll registered (fixture simulator_registered)?";
        ASSERT_EQ(sim->Reset(), S_OK);
        ASSERT_TRUE(boxes.ready());
    }

    void TearDown() override {
        if (sim) sim->Reset();
        sim.reset();
        pump_messages();
        OleUninitialize();
    }

    // The simulator's call log grows with every SDK call: it is emptied first.
    resource_figures figures() {
        pump_messages();
        sim->ClearLog();
        return measure(*sim.get(), library);
    }

    // Dispatches what is waiting in the thread's queue (paints, posted work).
    static void pump_messages() noexcept {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    std::wstring template_hex(LONG finger) {
        unique_bstr hex;
        sim->TemplateHex(finger, hex.put());
        return std::wstring(hex.view());
    }

    run_guard guard;
    library_under_test library;
    com_ptr<sim::controller> sim;
    box_answerer boxes;
};

}  // namespace tav::reliability
