// The end of a capture: the SDK's template kept in verTemplate, then Done
// raised to the host, whose handler may compare at once or call the control
// again; and the templates the control refuses. How both controls raise Done,
// and a host that lets go inside it, is tests/controls/done_test.cpp.
#include "tests/verify/verification_fixture.h"

#include <utility>

namespace tav::verify {
namespace {

using support::log_lines;

TEST_F(verification, EachSdkDoneKeepsItsTemplate) {
    host_in_container();
    auto done = support::advise_done(control.get(), DIID___VerTav);
    start_capture();
    EXPECT_FALSE(vertav().holds_captured_template());

    ASSERT_EQ(sdk.done(3), S_OK);
    EXPECT_EQ(done->received, 1);
    EXPECT_TRUE(vertav().holds_captured_template());
    EXPECT_EQ(sdk.take_log(), log_lines{});  // nothing asked of the template yet

    sdk::sdk_template* const first = vertav().captured_template();
    ASSERT_EQ(sdk.done(4), S_OK);
    EXPECT_EQ(done->received, 2);
    EXPECT_NE(vertav().captured_template(), first);
    EXPECT_EQ(sdk.live_objects(), 2);  // the operation and the latest template; the first is released
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(verification, ACompareFromTheHostsDoneHandlerUsesTheTemplateThatCameWithIt) {
    auto done = support::advise_done(control.get(), DIID___VerTav);
    comparison in_handler{E_FAIL, -1, 0};
    done->on_done = [&] { in_handler = compare_finger(5); };
    capture(4);
    ASSERT_EQ(in_handler.hr, S_OK);
    EXPECT_EQ(in_handler.verdict, 0);  // finger 4 is not finger 5

    ASSERT_EQ(sdk.done(5), S_OK);
    EXPECT_EQ(in_handler.hr, S_OK);
    EXPECT_EQ(in_handler.verdict, 1);
    EXPECT_EQ(results(), 1);
    EXPECT_EQ(done->received, 2);
    EXPECT_FALSE(vertav().holds_reference_template());
}

TEST_F(verification, AnEmptyTemplateReferenceEmptiesTheCaptureAndStillRaisesDone) {
    auto done = support::advise_done(control.get(), DIID___VerTav);
    capture(2);
    ASSERT_TRUE(vertav().holds_captured_template());
    ASSERT_EQ(sdk.done(-1), S_OK);
    EXPECT_EQ(done->received, 2);
    EXPECT_FALSE(vertav().holds_captured_template());

    // The SDK answers the empty reference itself.
    const comparison c = compare_finger(2, 7, 3.5);
    EXPECT_EQ(c.hr, sim::e_no_captured_template);
    EXPECT_EQ(c.verdict, 0);
    EXPECT_EQ(c.score, 3.5);
}

TEST_F(verification, AnObjectThatIsNoTemplateKeepsThePreviousCaptureAndRaisesNothing) {
    auto done = support::advise_done(control.get(), DIID___VerTav);
    capture(6);
    sdk::sdk_template* const kept = vertav().captured_template();
    ASSERT_EQ(sdk.done(-2), S_OK);
    EXPECT_EQ(sdk.delivered(), 1);
    EXPECT_EQ(done->received, 1);
    EXPECT_EQ(vertav().captured_template(), kept);
    EXPECT_EQ(compare_finger(6).verdict, 1);
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(verification, ADoneWithAnArgumentThatIsNoObjectChangesNothing) {
    auto done = support::advise_done(control.get(), DIID___VerTav);
    capture(6);
    sdk::sdk_template* const kept = vertav().captured_template();
    unique_variant text(unique_variant::of_i4(42));
    ASSERT_EQ(sdk->Raise(1, text.get()), S_OK);
    EXPECT_EQ(done->received, 1);
    EXPECT_EQ(vertav().captured_template(), kept);
}

TEST_F(verification, CreateRunAndRemoveKeepTheCapturedTemplate) {
    capture(8);
    ASSERT_EQ(control->Remove(), S_OK);
    EXPECT_EQ(compare_finger(8).verdict, 1);
    ASSERT_EQ(control->Create(), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(compare_finger(8).verdict, 1);
    EXPECT_EQ(compare_finger(9).verdict, 0);
}

TEST_F(verification, AHostThatRemovesAndCreatesInsideDoneGetsAFreshOperation) {
    auto done = support::advise_done(control.get(), DIID___VerTav);
    HRESULT removed = E_FAIL, created = E_FAIL, ran = E_FAIL;
    bool first = true;
    done->on_done = [&] {
        if (!std::exchange(first, false)) return;
        removed = control->Remove();
        created = control->Create();
        ran = control->Run();
    };
    start_capture();
    const LONG operations = sdk.operation_count();
    ASSERT_EQ(sdk.done(2), S_OK);
    EXPECT_EQ(removed, S_OK);
    EXPECT_EQ(created, S_OK);
    EXPECT_EQ(ran, S_OK);
    EXPECT_EQ(sdk.operation_count(), operations + 1);
    EXPECT_EQ(indicator(), "red shown");
    ASSERT_EQ(sdk.done(3), S_OK);  // on the new operation
    EXPECT_EQ(done->received, 2);
    EXPECT_EQ(compare_finger(3).verdict, 1);
}

}  // namespace
}  // namespace tav::verify
