// Create, Run and SetPriority as both controls have them: what each asks of
// the SDK, what it does to the indicators, and how each fails with the SDK's
// own error. What only one control does stays in its own lifecycle test.
#include "tests/support/control_rows.h"
#include "tests/support/hosted_control.h"

#include <string>
#include <vector>

namespace tav {
namespace {

using support::log_lines;

constexpr HRESULT object_not_set = static_cast<HRESULT>(0x800A005B);
const std::wstring start_line = L"Start VT_ERROR:0x80020004";

template <class Row>
class lifecycle : public support::hosted_control<Row> {
protected:
    static std::wstring advise_line() { return std::wstring(L"Advise ") + Row::operation_events; }
    static std::wstring unadvise_line() { return std::wstring(L"Unadvise ") + Row::operation_events; }
    static std::vector<std::string> all(const char* shown) { return std::vector<std::string>(Row::boxes, shown); }
    // The first indicator shown in red, the others hidden.
    static std::vector<std::string> first_shown() {
        auto row = all("red hidden");
        row[0] = "red shown";
        return row;
    }
};

TYPED_TEST_SUITE(lifecycle, support::both_controls, support::control_names);

TYPED_TEST(lifecycle, CreateConnectsANewOperationAndHidesItsRedIndicators) {
    auto& sdk = this->sdk;
    EXPECT_EQ(this->control->Create(), S_OK);
    EXPECT_EQ(sdk.take_log(), (log_lines{TypeParam::create_call, this->advise_line()}));
    EXPECT_EQ(sdk.live_objects(), 1);
    EXPECT_EQ(this->indicators(), this->all("red hidden"));
    if constexpr (TypeParam::counts_samples) {
        EXPECT_EQ(TypeParam::sample_index(this->control.get()), 0);
    }
}

TYPED_TEST(lifecycle, RunStartsTheOperationWithItsArgumentLeftOutAndShowsTheFirstIndicator) {
    auto& sdk = this->sdk;
    ASSERT_EQ(this->control->Create(), S_OK);
    sdk.clear_log();
    EXPECT_EQ(this->control->Run(), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{start_line});
    EXPECT_EQ(this->indicators(), this->first_shown());

    // Again on the same operation: the SDK answers; nothing else changes.
    EXPECT_EQ(this->control->Run(), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{start_line});
    EXPECT_EQ(sdk.operation_count(), 1);
    EXPECT_EQ(this->indicators(), this->first_shown());
}

TYPED_TEST(lifecycle, CreateTwiceReleasesTheFirstOperationWhoseEventsNoLongerArrive) {
    auto& sdk = this->sdk;
    ASSERT_EQ(this->control->Create(), S_OK);
    const LONG first = sdk.operation_count();
    ASSERT_EQ(this->control->Create(), S_OK);
    EXPECT_EQ(sdk.take_log(), (log_lines{TypeParam::create_call, this->advise_line(), TypeParam::create_call,
                                         this->unadvise_line(), this->advise_line()}));
    EXPECT_EQ(sdk.live_objects(), 1);
    ASSERT_EQ(this->control->Run(), S_OK);

    // The first operation is gone: there is nothing left to raise on it.
    ASSERT_EQ(sdk.target(first), S_OK);
    EXPECT_EQ(sdk.sample_quality(0), sim::e_no_operation);
    EXPECT_EQ(this->label(), L"Label1");
    if constexpr (TypeParam::counts_samples) {
        EXPECT_EQ(TypeParam::sample_index(this->control.get()), 0);
    }

    ASSERT_EQ(sdk.target(0), S_OK);
    EXPECT_EQ(sdk.sample_quality(3), S_OK);
    EXPECT_EQ(sdk.delivered(), 1);
    EXPECT_EQ(this->label(), L"Too dark");
    EXPECT_EQ(sdk.sample_quality(0), S_OK);
    EXPECT_EQ(this->label(), L"Good Quality");
    if constexpr (TypeParam::counts_samples) {
        EXPECT_EQ(TypeParam::sample_index(this->control.get()), 1);
    }
}

TYPED_TEST(lifecycle, ACreateTheSdkRefusesKeepsTheOperationAndTheIndicators) {
    auto& sdk = this->sdk;
    this->start();
    const HRESULT refused = static_cast<HRESULT>(0x80040154);  // class not registered
    ASSERT_EQ(sdk.fail_next(TypeParam::create_call, refused), S_OK);
    EXPECT_EQ(this->control->Create(), refused);
    EXPECT_EQ(support::error_info(), std::wstring(L"tavsim: Simulated failure of ") + TypeParam::create_call);
    EXPECT_EQ(this->indicators(), this->first_shown());
    EXPECT_EQ(sdk.take_log(), log_lines{TypeParam::create_call});
    EXPECT_EQ(this->control->Run(), S_OK);  // on the operation it kept
    EXPECT_EQ(sdk.take_log(), log_lines{start_line});
}

TYPED_TEST(lifecycle, AnOperationWhoseConnectionFailsIsNotKept) {
    auto& sdk = this->sdk;
    this->start();
    ASSERT_EQ(sdk.fail_next(L"Advise", CONNECT_E_ADVISELIMIT), S_OK);
    EXPECT_EQ(this->control->Create(), CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(sdk.live_objects(), 0);
    EXPECT_EQ(this->indicators(), this->first_shown());  // the step that hides them was not reached
    EXPECT_EQ(this->control->Run(), object_not_set);
    EXPECT_EQ(sdk.live_objects(), 0);
}

TYPED_TEST(lifecycle, AFailingStartReturnsTheSdksErrorAndLeavesTheIndicatorsHidden) {
    ASSERT_EQ(this->control->Create(), S_OK);
    ASSERT_EQ(this->sdk.fail_next(L"Start", E_ACCESSDENIED), S_OK);
    EXPECT_EQ(this->control->Run(), E_ACCESSDENIED);
    EXPECT_EQ(support::error_info(), L"tavsim: Simulated failure of Start");
    EXPECT_EQ(this->indicators(), this->all("red hidden"));
}

TYPED_TEST(lifecycle, APriorityWithoutAWindowPassesHandleZero) {
    auto& sdk = this->sdk;
    ASSERT_EQ(this->control->Create(), S_OK);
    sdk.clear_log();
    for (SHORT priority : {2, 3}) {
        EXPECT_EQ(TypeParam::set_priority(this->control.get(), priority), S_OK);
        EXPECT_EQ(sdk.take_log(), log_lines{support::priority_line(priority, nullptr)});
    }
}

TYPED_TEST(lifecycle, AFailingPriorityCallReturnsTheSdksErrorAndShowsNothing) {
    ASSERT_EQ(this->control->Create(), S_OK);
    for (SHORT priority : {2, 3}) {
        ASSERT_EQ(this->sdk.fail_next(L"Priority", E_INVALIDARG), S_OK);
        EXPECT_EQ(TypeParam::set_priority(this->control.get(), priority), E_INVALIDARG);
        EXPECT_EQ(support::error_info(), L"tavsim: Simulated failure of Priority");
    }
    EXPECT_TRUE(this->boxes.seen().empty());
}

}  // namespace
}  // namespace tav
