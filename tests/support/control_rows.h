#pragma once
// One row per control for the tests that check the same behaviour of both:
// what each is made from, its natural size and boxes, the operation it asks
// the SDK for, how it takes a priority and what a host reads from it in Done,
// and what only one of them has (sampleIndex, message boxes). A typed test
// takes the two as its types:
//
//   TYPED_TEST_SUITE(lifecycle, support::both_controls, support::control_names);
#include "enroll/reg_tav.h"
#include "enroll/reg_tav_face.h"
#include "verify/ver_tav.h"
#include "verify/ver_tav_face.h"

#include "framework/bstr.h"
#include "tests/support/simulated_sdk.h"

#include <gtest/gtest.h>

#include <string>

namespace tav::support {

struct reg_tav_row {
    using control_interface = _RegTav;
    static constexpr const char* name = "RegTav";
    static const IID& dual() noexcept { return IID__RegTav; }
    static const IID& events() noexcept { return DIID___RegTav; }
    static HRESULT create(REFIID riid, void** out) noexcept { return enroll::create_reg_tav(riid, out); }
    static face& surface(_RegTav* control) { return static_cast<enroll::reg_tav*>(control)->surface(); }

    // Natural size: twips, and pixels at 15 twips per pixel.
    static constexpr float width_twips = 8190;
    static constexpr float height_twips = 3765;
    static constexpr int face_width = 546;
    static constexpr int face_height = 251;

    static constexpr int boxes = 4;  // one indicator under each
    static constexpr bool shows_message_boxes = false;
    static constexpr const wchar_t* create_call = L"CreateEnrollmentOp";
    // The operation's event interface, as the SDK's log names it.
    static constexpr const wchar_t* operation_events = L"{BF015FB2-0034-4E8B-9CFB-FE8CE0362AAB}";

    // SetPriority reads the host's variable by reference and never writes it.
    static HRESULT set_priority(_RegTav* control, SHORT value) {
        LONG variable = value;
        const HRESULT hr = control->SetPriority(&variable);
        EXPECT_EQ(variable, value) << "SetPriority wrote the host's variable";
        return hr;
    }

    // Good samples move sampleIndex on to the next box.
    static constexpr bool counts_samples = true;
    static SHORT sample_index(_RegTav* control) { return static_cast<enroll::reg_tav*>(control)->sample_index(); }

    // What a host reads in its Done handler: the template of `finger` as text.
    static void expect_result_of(_RegTav* control, const simulated_sdk& sdk, LONG finger) {
        unique_bstr text;
        EXPECT_EQ(control->GetTemplate(text.put()), S_OK);
        EXPECT_EQ(text.view(), sdk.template_hex(finger));
    }
};

struct ver_tav_row {
    using control_interface = _VerTav;
    static constexpr const char* name = "VerTav";
    static const IID& dual() noexcept { return IID__VerTav; }
    static const IID& events() noexcept { return DIID___VerTav; }
    static HRESULT create(REFIID riid, void** out) noexcept { return verify::create_ver_tav(riid, out); }
    static face& surface(_VerTav* control) { return static_cast<verify::ver_tav*>(control)->surface(); }

    static constexpr float width_twips = 1950;
    static constexpr float height_twips = 3795;
    static constexpr int face_width = 130;
    static constexpr int face_height = 253;

    static constexpr int boxes = 1;
    static constexpr bool shows_message_boxes = true;  // a refused priority, the SDK's errors
    static constexpr const wchar_t* create_call = L"CreateVerifyCaptureOp";
    static constexpr const wchar_t* operation_events = L"{B163C653-1417-45A1-B993-C5F669112585}";

    // SetPriority is a property the host writes.
    static HRESULT set_priority(_VerTav* control, SHORT value) { return control->put_SetPriority(value); }

    static constexpr bool counts_samples = false;

    // What a host reads in its Done handler: the capture of `finger` matches its own template.
    static void expect_result_of(_VerTav* control, const simulated_sdk& sdk, LONG finger) {
        const unique_bstr stored(sdk.template_hex(finger));
        BSTR variable = stored.get();
        double score = 0;
        double level = 7;
        LONG verdict = -1;
        EXPECT_EQ(control->Compare(&variable, &score, &level, &verdict), S_OK);
        EXPECT_EQ(verdict, 1);
        EXPECT_EQ(variable, stored.get()) << "Compare replaced the host's text";
        EXPECT_EQ(unique_bstr::view_of(variable), sdk.template_hex(finger)) << "Compare changed the host's text";
        EXPECT_EQ(level, 7) << "Compare changed the level";
    }
};

using both_controls = ::testing::Types<reg_tav_row, ver_tav_row>;

// Names the cases of a typed test after the control: "lifecycle/RegTav.Name".
struct control_names {
    template <class Row>
    static std::string GetName(int) {
        return Row::name;
    }
};

}  // namespace tav::support
