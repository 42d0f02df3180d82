#pragma once
// What every test of the binding and the simulator starts from: an apartment,
// the registered simulator's controller reset to its start, and at the end
// the check that no simulated object outlived its owners.
#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/safearray.h"
#include "framework/variant.h"
#include "simulator/controller_interface.h"
#include "tests/support/simulated_sdk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tav::test {

class simulator_session : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_TRUE(sim.open()) << "is tavsim.dll registered (fixture simulator_registered)?";
        ASSERT_EQ(live(), 0) << "an earlier test left simulated objects behind";
    }

    void TearDown() override {
        if (sim) {
            EXPECT_EQ(live(), 0) << "simulated objects outlived their owners";
        }
        sim.close();
        CoUninitialize();
    }

    LONG live() const { return sim.live_objects(); }

    // The log so far as lines, and emptied.
    support::log_lines take_log() const { return sim.take_log(); }

    void add_reader(std::wstring_view serial) { ASSERT_EQ(sim.add_reader(serial), S_OK); }
    void fail_next(std::wstring_view call, HRESULT hr) { ASSERT_EQ(sim.fail_next(call, hr), S_OK); }

    std::wstring template_hex(LONG finger) {
        unique_bstr hex;
        EXPECT_EQ(sim->TemplateHex(finger, hex.put()), S_OK);
        return std::wstring(hex.view());
    }

    // The bytes of a template of `finger`, as VT_ARRAY | VT_UI1.
    unique_variant template_variant(LONG finger) { return bytes_variant(bytes_of_hex(template_hex(finger))); }

    // Runs the thread's message loop until nothing plays any more (or the time is up).
    bool pump_until_played(DWORD limit_ms = 10000) const { return sim.pump_until_played(limit_ms); }

    static std::vector<BYTE> bytes_of_hex(std::wstring_view hex) {
        std::vector<BYTE> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<BYTE>(std::stoi(std::wstring(hex.substr(i, 2)), nullptr, 16)));
        return bytes;
    }

    static unique_variant bytes_variant(const std::vector<BYTE>& bytes) {
        auto array = unique_safearray::bytes(static_cast<ULONG>(bytes.size()));
        if (!bytes.empty()) {
            safearray_lock lock(array.get());
            std::memcpy(lock.data(), bytes.data(), bytes.size());
        }
        return unique_variant::of_array(array.detach(), VT_UI1);
    }

    static std::wstring hex_of_variant(const VARIANT& v) {
        if (V_VT(&v) != (VT_ARRAY | VT_UI1)) return L"<not bytes>";
        safearray_lock lock(V_ARRAY(&v));
        const BYTE* data = lock.data<const BYTE>();
        std::wstring hex;
        for (ULONG i = 0; i < V_ARRAY(&v)->rgsabound[0].cElements; ++i) {
            wchar_t pair[3];
            wsprintfW(pair, L"%02X", data[i]);
            hex += pair;
        }
        return hex;
    }

    // The description of the thread's error information (taken off the thread).
    static std::wstring error_description() { return support::error_description(); }

    support::simulated_sdk sim;
};

}  // namespace tav::test
