// Both controls in Wine's real ActiveX container, and the Done event
// delivered to host sinks, including hosts that unadvise or let go of the
// control from inside the event.
#include "tests/support/atl_host.h"
#include "tests/container/controls.h"
#include "tests/container/event_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace tav::testing {
namespace {

class AtlContainer : public ::testing::TestWithParam<control_kind> {
protected:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
    const control_kind& kind() const { return GetParam(); }
};

TEST_P(AtlContainer, HostsTheControlInAChildWindowSizedByTheContainer) {
    support::atl_host host(300, 200);
    ASSERT_TRUE(host.ready());
    auto control = make_control<IUnknown>(kind());
    ASSERT_EQ(host.attach(control.get()), S_OK);
    HWND window = support::control_window(control.get());
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(GetParent(window), host.window());
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    UpdateWindow(window);  // paints through the face

    const long objects = module::count();
    host.close();
    EXPECT_FALSE(IsWindow(window));
    com_ptr<IOleObject> object;
    ASSERT_EQ(control.query(object), S_OK);
    com_ptr<IOleClientSite> site;
    object->GetClientSite(site.put());
    EXPECT_FALSE(site);  // the container has taken its site back
    object.reset();
    control.reset();
    EXPECT_EQ(module::count(), objects - 1);
}

TEST_P(AtlContainer, DoneReachesEverySinkOnceWithNoArguments) {
    support::atl_host host(300, 200);
    ASSERT_TRUE(host.ready());
    auto control = make_control<IUnknown>(kind());
    ASSERT_EQ(host.attach(control.get()), S_OK);
    auto first = make<event_sink>(*kind().events);
    auto second = make<event_sink>(*kind().events);
    const DWORD first_cookie = advise(control.get(), *kind().events, first.get());
    ASSERT_NE(first_cookie, 0u);
    ASSERT_NE(advise(control.get(), *kind().events, second.get()), 0u);

    base_of(kind(), control.get()).fire_event(1);
    EXPECT_EQ(first->received, 1);
    EXPECT_EQ(second->received, 1);
    EXPECT_EQ(first->last_member, 1);
    EXPECT_EQ(first->last_argument_count, 0u);

    ASSERT_EQ(unadvise(control.get(), *kind().events, first_cookie), S_OK);
    EXPECT_EQ(unadvise(control.get(), *kind().events, first_cookie), CONNECT_E_NOCONNECTION);
    base_of(kind(), control.get()).fire_event(1);
    EXPECT_EQ(first->received, 1);
    EXPECT_EQ(second->received, 2);
}

TEST_P(AtlContainer, AHostThatLetsGoOfTheControlDuringDoneLeavesDeliveryIntact) {
    auto host = std::make_unique<support::atl_host>(300, 200);
    ASSERT_TRUE(host->ready());
    auto control = make_control<IUnknown>(kind());
    ASSERT_EQ(host->attach(control.get()), S_OK);
    auto leaving = make<event_sink>(*kind().events);
    auto staying = make<event_sink>(*kind().events);
    advise(control.get(), *kind().events, leaving.get());
    advise(control.get(), *kind().events, staying.get());
    const long objects = module::count();
    control_base& fired = base_of(kind(), control.get());
    leaving->on_event = [&] {
        host.reset();     // the container closes and releases the control
        control.reset();  // and so does the host's last reference
    };

    fired.fire_event(1);
    EXPECT_EQ(leaving->received, 1);
    EXPECT_EQ(staying->received, 1);
    EXPECT_EQ(module::count(), objects - 1);  // gone once delivery has ended
}

INSTANTIATE_TEST_SUITE_P(BothControls, AtlContainer, ::testing::Values(reg_tav, ver_tav),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav::testing
