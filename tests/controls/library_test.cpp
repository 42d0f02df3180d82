// One whole use of each control from the built tavlayer.ocx itself (no
// registry), played by the simulated SDK on the message loop while the
// control sits in Wine's container, the host reading the result from its
// Done handler; afterwards nothing is left behind: no control, no SDK
// object, and the library may unload.
#include "tests/support/atl_host.h"
#include "tests/support/box_catcher.h"
#include "tests/support/built_library.h"
#include "tests/support/control_session.h"
#include "tests/support/done_sink.h"
#include "tests/support/pixel_probe.h"

#include "framework/bstr.h"

#include <tavlayer.h>

#include <string>

namespace tav {
namespace {

using support::box_catcher;
using support::simulated_sdk;

// An enrollment of four good samples among poor ones; the host takes the
// template text in its handler.
struct whole_enrollment {
    using control_interface = _RegTav;
    static constexpr const char* name = "RegTav";
    static const CLSID& clsid() noexcept { return CLSID_RegTav; }
    static const IID& events() noexcept { return DIID___RegTav; }
    static constexpr int width = 546;
    static constexpr int height = 251;
    static constexpr int boxes = 4;
    static constexpr const wchar_t* played = L"q3 q0 q0 q5 q0 q0 done:5";

    struct outcome {
        std::wstring text;
    };
    static void in_done(_RegTav* control, const simulated_sdk&, outcome& seen) {
        unique_bstr t;
        EXPECT_EQ(control->GetTemplate(t.put()), S_OK);
        seen.text = t.view();
    }
    static void expect(_RegTav*, const simulated_sdk& sdk, const outcome& seen, const box_catcher& shown) {
        EXPECT_EQ(seen.text, sdk.template_hex(5));
        EXPECT_TRUE(shown.seen().empty());
    }
};

// A verification with an SDK error on the way; the host compares the capture
// with the same finger and another from its handler.
struct whole_verification {
    using control_interface = _VerTav;
    static constexpr const char* name = "VerTav";
    static const CLSID& clsid() noexcept { return CLSID_VerTav; }
    static const IID& events() noexcept { return DIID___VerTav; }
    static constexpr int width = 130;
    static constexpr int height = 253;
    static constexpr int boxes = 1;
    static constexpr const wchar_t* played = L"q2 error:7 q0 done:5";

    struct outcome {
        LONG same = -1, other = -1;
        double same_score = -1, other_score = -1;
    };
    static LONG compare(_VerTav* control, const std::wstring& stored, double& score) {
        unique_bstr text(stored);
        BSTR variable = text.get();
        double level = 7;
        LONG verdict = -1;
        EXPECT_EQ(control->Compare(&variable, &score, &level, &verdict), S_OK);
        return verdict;
    }
    static void in_done(_VerTav* control, const simulated_sdk& sdk, outcome& seen) {
        seen.same = compare(control, sdk.template_hex(5), seen.same_score);
        seen.other = compare(control, sdk.template_hex(6), seen.other_score);
    }
    static void expect(_VerTav* control, const simulated_sdk&, const outcome& seen, const box_catcher& shown) {
        EXPECT_EQ(seen.same, 1);
        EXPECT_EQ(seen.other, 0);
        EXPECT_GT(seen.same_score, seen.other_score);
        LONG last = -1;
        EXPECT_EQ(control->Results(&last), S_OK);
        EXPECT_EQ(last, 0);
        ASSERT_EQ(shown.seen().size(), 1u);
        EXPECT_EQ(shown.seen()[0].text, L"7");
    }
};

template <class Use>
class library_use : public support::control_session {
protected:
    box_catcher boxes;
};

// Names the cases after the control: "library_use/RegTav.Name".
struct use_names {
    template <class Use>
    static std::string GetName(int) {
        return Use::name;
    }
};

using both_uses = ::testing::Types<whole_enrollment, whole_verification>;
TYPED_TEST_SUITE(library_use, both_uses, use_names);

TYPED_TEST(library_use, AWholeUseLeavesNothingBehindAndTheLibraryMayUnload) {
    using Use = TypeParam;
    auto& sdk = this->sdk;
    ASSERT_TRUE(this->boxes.hooked());
    support::built_library ocx;
    ASSERT_TRUE(ocx.loaded()) << "no " << support::narrow(support::built_library_path());
    EXPECT_EQ(ocx.can_unload_now(), S_OK);
    ASSERT_EQ(sdk->AutoPlayPause(5), S_OK);
    ASSERT_EQ(sdk->AutoPlay(unique_bstr(Use::played).get()), S_OK);

    typename Use::outcome seen;
    {
        com_ptr<IUnknown> control = ocx.create(Use::clsid());
        ASSERT_TRUE(control);
        EXPECT_EQ(ocx.can_unload_now(), S_FALSE);
        com_ptr<typename Use::control_interface> dual;
        ASSERT_EQ(control.query(dual), S_OK);
        support::atl_host host(Use::width, Use::height);
        ASSERT_EQ(host.attach(control.get()), S_OK);
        auto done = support::advise_done(control.get(), Use::events());
        done->on_done = [&] { Use::in_done(dual.get(), sdk, seen); };

        ASSERT_EQ(dual->Create(), S_OK);
        ASSERT_EQ(dual->Run(), S_OK);
        ASSERT_TRUE(sdk.pump_until_played());
        EXPECT_EQ(done->received, 1);
        Use::expect(dual.get(), sdk, seen, this->boxes);

        // Every indicator green at 15 twips per pixel.
        const support::pixel_probe shot(control.get(), Use::width, Use::height);
        for (int i = 0; i < Use::boxes; ++i)
            EXPECT_EQ(shot.at_centre({840.0f + 2040.0f * i, 2880, 255, 255}, 15), RGB(0, 128, 0)) << "dot " << i;

        ASSERT_EQ(dual->Remove(), S_OK);
        host.close();
    }
    EXPECT_EQ(ocx.can_unload_now(), S_OK);
    EXPECT_EQ(sdk.live_objects(), 0);
}

}  // namespace
}  // namespace tav
