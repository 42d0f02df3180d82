// One whole enrollment on a RegTav from the built tavlayer.ocx itself (no
// registry), played by the simulated SDK on the message loop while the
// control sits in Wine's container; afterwards nothing is left behind: no
// control, no SDK object, and the library may unload.
#include "tests/support/atl_host.h"
#include "tests/support/built_library.h"
#include "tests/support/control_session.h"
#include "tests/support/done_sink.h"
#include "tests/support/pixel_probe.h"

#include "framework/bstr.h"

#include <tavlayer.h>

namespace tav::enroll {
namespace {

class library_enrollment : public support::control_session {};

TEST_F(library_enrollment, AWholeEnrollmentLeavesNothingBehindAndTheLibraryMayUnload) {
    support::built_library ocx;
    ASSERT_TRUE(ocx.loaded()) << "no " << support::narrow(support::built_library_path());
    EXPECT_EQ(ocx.can_unload_now(), S_OK);
    ASSERT_EQ(sdk->AutoPlayPause(5), S_OK);
    ASSERT_EQ(sdk->AutoPlay(unique_bstr(L"q3 q0 q0 q5 q0 q0 done:5").get()), S_OK);

    std::wstring text;
    {
        com_ptr<IUnknown> control = ocx.create(CLSID_RegTav);
        ASSERT_TRUE(control);
        EXPECT_EQ(ocx.can_unload_now(), S_FALSE);
        com_ptr<_RegTav> regtav;
        ASSERT_EQ(control.query(regtav), S_OK);
        support::atl_host host(546, 251);
        ASSERT_EQ(host.attach(control.get()), S_OK);
        auto done = support::advise_done(control.get(), DIID___RegTav);
        done->on_done = [&] {
            unique_bstr t;
            EXPECT_EQ(regtav->GetTemplate(t.put()), S_OK);
            text = t.view();
        };

        ASSERT_EQ(regtav->Create(), S_OK);
        ASSERT_EQ(regtav->Run(), S_OK);
        ASSERT_TRUE(sdk.pump_until_played());
        EXPECT_EQ(done->received, 1);
        EXPECT_EQ(text, sdk.template_hex(5));

        const support::pixel_probe shot(control.get(), 546, 251);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shot.at_centre({840.0f + 2040.0f * i, 2880, 255, 255}, 15), RGB(0, 128, 0)) << "dot " << i;

        ASSERT_EQ(regtav->Remove(), S_OK);
        host.close();
    }
    EXPECT_EQ(ocx.can_unload_now(), S_OK);
    EXPECT_EQ(sdk.live_objects(), 0);
}

}  // namespace
}  // namespace tav::enroll
