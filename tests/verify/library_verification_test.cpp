// One whole verification on a VerTav from the built tavlayer.ocx itself (no
// registry), played by the simulated SDK on the message loop while the
// control sits in Wine's container, with an SDK error on the way; the host
// compares from its Done handler. Afterwards nothing is left behind: no
// control, no SDK object, and the library may unload.
#include "tests/support/atl_host.h"
#include "tests/support/built_library.h"
#include "tests/support/control_session.h"
#include "tests/support/done_sink.h"
#include "tests/support/pixel_probe.h"
#include "tests/support/box_catcher.h"

#include "framework/bstr.h"

#include <tavlayer.h>

namespace tav::verify {
namespace {

class library_verification : public support::control_session {
protected:
    support::box_catcher boxes;
};

LONG compare(_VerTav* control, const std::wstring& stored, double& score) {
    unique_bstr text(stored);
    BSTR variable = text.get();
    double level = 7;
    LONG verdict = -1;
    EXPECT_EQ(control->Compare(&variable, &score, &level, &verdict), S_OK);
    return verdict;
}

TEST_F(library_verification, AWholeVerificationLeavesNothingBehindAndTheLibraryMayUnload) {
    ASSERT_TRUE(boxes.hooked());
    support::built_library ocx;
    ASSERT_TRUE(ocx.loaded());
    EXPECT_EQ(ocx.can_unload_now(), S_OK);
    ASSERT_EQ(sdk->AutoPlayPause(5), S_OK);
    ASSERT_EQ(sdk->AutoPlay(unique_bstr(L"q2 error:7 q0 done:5").get()), S_OK);

    LONG same = -1, other = -1;
    double same_score = -1, other_score = -1;
    {
        com_ptr<IUnknown> control = ocx.create(CLSID_VerTav);
        ASSERT_TRUE(control);
        EXPECT_EQ(ocx.can_unload_now(), S_FALSE);
        com_ptr<_VerTav> vertav;
        ASSERT_EQ(control.query(vertav), S_OK);
        support::atl_host host(130, 253);
        ASSERT_EQ(host.attach(control.get()), S_OK);
        auto done = support::advise_done(control.get(), DIID___VerTav);
        done->on_done = [&] {
            same = compare(vertav.get(), sdk.template_hex(5), same_score);
            other = compare(vertav.get(), sdk.template_hex(6), other_score);
        };

        ASSERT_EQ(vertav->Create(), S_OK);
        ASSERT_EQ(vertav->Run(), S_OK);
        ASSERT_TRUE(sdk.pump_until_played());
        EXPECT_EQ(done->received, 1);
        EXPECT_EQ(same, 1);
        EXPECT_EQ(other, 0);
        EXPECT_GT(same_score, other_score);
        LONG last = -1;
        EXPECT_EQ(vertav->Results(&last), S_OK);
        EXPECT_EQ(last, 0);
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, L"7");

        const support::pixel_probe shot(control.get(), 130, 253);
        EXPECT_EQ(shot.at_centre({840, 2880, 255, 255}, 15), RGB(0, 128, 0));

        ASSERT_EQ(vertav->Remove(), S_OK);
        host.close();
    }
    EXPECT_EQ(ocx.can_unload_now(), S_OK);
    EXPECT_EQ(sdk.live_objects(), 0);
}

}  // namespace
}  // namespace tav::verify
