// Done as both controls raise it to a host's sink: one event without
// arguments for each of the SDK's, and a host that closes its container and
// lets go of the control from inside its handler. What the end of a use
// means to each control is its own done test.
#include "framework/implements.h"
#include "tests/support/control_rows.h"
#include "tests/support/done_sink.h"
#include "tests/support/hosted_control.h"

namespace tav {
namespace {

template <class Row>
class done : public support::hosted_control<Row> {};

TYPED_TEST_SUITE(done, support::both_controls, support::control_names);

TYPED_TEST(done, EachSdkDoneRaisesOneDoneWithoutArguments) {
    this->host_in_container();
    auto sink = support::advise_done(this->control.get(), TypeParam::events());
    ASSERT_NE(sink->cookie, 0u);
    this->start();

    ASSERT_EQ(this->sdk.done(3), S_OK);
    EXPECT_EQ(sink->received, 1);
    EXPECT_EQ(sink->last_member, 1);
    EXPECT_EQ(sink->last_argument_count, 0u);
    ASSERT_EQ(this->sdk.done(4), S_OK);
    EXPECT_EQ(sink->received, 2);
    EXPECT_EQ(sink->last_member, 1);
    EXPECT_EQ(sink->last_argument_count, 0u);
}

TYPED_TEST(done, AHostThatClosesItsContainerAndLetsGoInsideDoneReleasesTheControlAfterwards) {
    this->host_in_container();
    auto sink = support::advise_done(this->control.get(), TypeParam::events());
    long objects_inside = 0;
    sink->on_done = [&] {
        TypeParam::expect_result_of(this->control.get(), this->sdk, 1);
        objects_inside = module::count();
        this->host->close();
        this->control.reset();
    };
    this->start();
    ASSERT_EQ(this->sdk.done(1), S_OK);
    EXPECT_EQ(sink->received, 1);
    EXPECT_FALSE(this->control);
    EXPECT_LT(module::count(), objects_inside);
    EXPECT_EQ(this->sdk.live_objects(), 0);
    // The fixture checks that no control and no simulated object is left.
}

}  // namespace
}  // namespace tav
