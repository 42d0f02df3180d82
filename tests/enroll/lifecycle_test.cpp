// Create, Run, SetPriority and Remove in every state of an enrollment, what
// each asks of the SDK, and how each fails.
#include "tests/enroll/enrollment_fixture.h"
#include "tests/support/late_call.h"

#include <climits>

namespace tav::enroll {
namespace {

using support::log_lines;

constexpr HRESULT object_not_set = static_cast<HRESULT>(0x800A005B);
const std::wstring advise_line = L"Advise {BF015FB2-0034-4E8B-9CFB-FE8CE0362AAB}";
const std::wstring unadvise_line = L"Unadvise {BF015FB2-0034-4E8B-9CFB-FE8CE0362AAB}";
const std::wstring start_line = L"Start VT_ERROR:0x80020004";

TEST_F(enrollment, ANewControlRefusesToRunAndRemovesToFourEmptyRedHiddenIndicators) {
    const auto before = indicators();
    EXPECT_EQ(control->Run(), object_not_set);
    EXPECT_EQ(support::error_description(), L"Object variable or With block variable not set");
    EXPECT_EQ(indicators(), before);
    EXPECT_EQ(sdk.take_log(), log_lines{});

    EXPECT_EQ(control->Remove(), S_OK);
    EXPECT_EQ(indicators(), all_red_hidden);
    EXPECT_EQ(pictures(), "0000");
    EXPECT_EQ(sample_index(), 0);
    EXPECT_EQ(label(), L"Label1");
    EXPECT_EQ(template_text(), L"");
}

TEST_F(enrollment, CreateConnectsANewOperationAndHidesFourRedIndicators) {
    EXPECT_EQ(control->Create(), S_OK);
    EXPECT_EQ(sdk.take_log(), (log_lines{L"CreateEnrollmentOp", advise_line}));
    EXPECT_EQ(sdk.live_objects(), 1);
    EXPECT_EQ(indicators(), all_red_hidden);
    EXPECT_EQ(sample_index(), 0);
}

TEST_F(enrollment, RunStartsTheOperationWithItsArgumentLeftOutAndShowsTheFirstIndicator) {
    ASSERT_EQ(control->Create(), S_OK);
    sdk.clear_log();
    EXPECT_EQ(control->Run(), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{start_line});
    EXPECT_EQ(indicators(), (std::vector<std::string>{"red shown", "red hidden", "red hidden", "red hidden"}));

    // Again on the same operation: the SDK answers; nothing else changes.
    EXPECT_EQ(control->Run(), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{start_line});
    EXPECT_EQ(sdk.operation_count(), 1);
}

TEST_F(enrollment, CreateTwiceReleasesTheFirstOperationWhoseEventsNoLongerArrive) {
    ASSERT_EQ(control->Create(), S_OK);
    const LONG first = sdk.operation_count();
    ASSERT_EQ(control->Create(), S_OK);
    EXPECT_EQ(sdk.take_log(), (log_lines{L"CreateEnrollmentOp", advise_line, L"CreateEnrollmentOp", unadvise_line,
                                         advise_line}));
    EXPECT_EQ(sdk.live_objects(), 1);
    ASSERT_EQ(control->Run(), S_OK);

    // The first operation is gone: there is nothing left to raise on it.
    ASSERT_EQ(sdk.target(first), S_OK);
    EXPECT_EQ(sdk.sample_quality(0), sim::e_no_operation);
    EXPECT_EQ(label(), L"Label1");
    EXPECT_EQ(sample_index(), 0);
    ASSERT_EQ(sdk.target(0), S_OK);
    EXPECT_EQ(sdk.sample_quality(0), S_OK);
    EXPECT_EQ(sdk.delivered(), 1);
    EXPECT_EQ(sample_index(), 1);
}

struct priority_case {
    LONG value;
    bool reaches_sdk;
};

class priorities : public enrollment, public ::testing::WithParamInterface<priority_case> {};

TEST_P(priorities, OnlyOneToThreeReachTheSdkWithTheControlsWindowAndTheVariableIsNeverWritten) {
    host_in_container();
    const HWND own = support::control_window(control.get());
    ASSERT_TRUE(IsWindow(own));
    ASSERT_EQ(control->Create(), S_OK);
    sdk.clear_log();
    const LONG value = GetParam().value;
    const log_lines expected = GetParam().reaches_sdk ? log_lines{support::priority_line(value, own)} : log_lines{};

    LONG variable = value;
    EXPECT_EQ(control->SetPriority(&variable), S_OK);
    EXPECT_EQ(variable, value);
    EXPECT_EQ(sdk.take_log(), expected);

    // The same through IDispatch, the variable passed by reference as a host does.
    com_ptr<IDispatch> late;
    ASSERT_EQ(control.query(late), S_OK);
    const auto r = support::late_call(late.get(), L"SetPriority", {support::by_ref(variable)});
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(variable, value);
    EXPECT_EQ(sdk.take_log(), expected);
}

INSTANTIATE_TEST_SUITE_P(values, priorities,
                         ::testing::Values(priority_case{1, true}, priority_case{2, true}, priority_case{3, true},
                                           priority_case{0, false}, priority_case{4, false},
                                           priority_case{-1, false}, priority_case{LONG_MIN, false},
                                           priority_case{LONG_MAX, false}),
                         [](const auto& info) {
                             const LONG v = info.param.value;
                             return (v < 0 ? "minus_" : "") + std::to_string(v < 0 ? -(long long)v : v);
                         });

TEST_F(enrollment, SetPriorityWithoutAWindowPassesHandleZero) {
    ASSERT_EQ(control->Create(), S_OK);
    sdk.clear_log();
    LONG priority = 2;
    EXPECT_EQ(control->SetPriority(&priority), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{support::priority_line(2, nullptr)});
}

TEST_F(enrollment, RunAndSetPriorityWithoutAnOperationFailAndCallNothing) {
    LONG priority = 1;
    EXPECT_EQ(control->SetPriority(&priority), object_not_set);
    EXPECT_EQ(priority, 1);
    ASSERT_EQ(control->Create(), S_OK);
    ASSERT_EQ(control->Remove(), S_OK);
    sdk.clear_log();
    const auto before = indicators();
    EXPECT_EQ(control->Run(), object_not_set);
    EXPECT_EQ(control->SetPriority(&priority), object_not_set);
    EXPECT_EQ(sdk.take_log(), log_lines{});
    EXPECT_EQ(indicators(), before);
    // Priorities outside 1 to 3 ask for no operation at all.
    priority = 0;
    EXPECT_EQ(control->SetPriority(&priority), S_OK);
}

TEST_F(enrollment, ArgumentsThatAreNoPlaceFailWithoutCrashing) {
    EXPECT_EQ(control->SetPriority(nullptr), E_POINTER);
    EXPECT_EQ(control->GetTemplate(nullptr), E_POINTER);
    EXPECT_EQ(control->GetDeviceSerial(nullptr), E_POINTER);
    EXPECT_EQ(sdk.take_log(), log_lines{});
}

TEST_F(enrollment, ACreateTheSdkRefusesKeepsTheOperationAndTheIndicators) {
    start_enrollment();
    const HRESULT refused = static_cast<HRESULT>(0x80040154);  // class not registered
    ASSERT_EQ(sdk.fail_next(L"CreateEnrollmentOp", refused), S_OK);
    EXPECT_EQ(control->Create(), refused);
    EXPECT_EQ(support::error_info(), L"tavsim: Simulated failure of CreateEnrollmentOp");
    EXPECT_EQ(indicators()[0], "red shown");
    EXPECT_EQ(sdk.take_log(), log_lines{L"CreateEnrollmentOp"});
    EXPECT_EQ(control->Run(), S_OK);  // on the operation it kept
    EXPECT_EQ(sdk.take_log(), log_lines{start_line});
}

TEST_F(enrollment, AFailingStartReturnsTheSdksErrorAndLeavesTheFirstIndicatorHidden) {
    ASSERT_EQ(control->Create(), S_OK);
    ASSERT_EQ(sdk.fail_next(L"Start", E_ACCESSDENIED), S_OK);
    EXPECT_EQ(control->Run(), E_ACCESSDENIED);
    EXPECT_EQ(support::error_info(), L"tavsim: Simulated failure of Start");
    EXPECT_EQ(indicators(), all_red_hidden);
}

TEST_F(enrollment, AFailingPriorityCallReturnsTheSdksError) {
    ASSERT_EQ(control->Create(), S_OK);
    ASSERT_EQ(sdk.fail_next(L"Priority", E_INVALIDARG), S_OK);
    LONG priority = 3;
    EXPECT_EQ(control->SetPriority(&priority), E_INVALIDARG);
    EXPECT_EQ(support::error_info(), L"tavsim: Simulated failure of Priority");
    EXPECT_EQ(priority, 3);
}

TEST_F(enrollment, AnOperationThatSendsNoEventsIsNotKept) {
    ASSERT_EQ(control->Create(), S_OK);
    ASSERT_EQ(sdk.fail_next(L"Advise", CONNECT_E_ADVISELIMIT), S_OK);
    EXPECT_EQ(control->Create(), CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(sdk.live_objects(), 0);
    EXPECT_EQ(control->Run(), object_not_set);
}

struct late_failure_case {
    const char* name;
    const wchar_t* fail_call;  // prepared in the SDK, or null
    const wchar_t* member;
    HRESULT hr;
    const wchar_t* description;
};

class late_failures : public enrollment, public ::testing::WithParamInterface<late_failure_case> {};

TEST_P(late_failures, ReachALateBoundHostWithTheirErrorInformation) {
    if (GetParam().fail_call) {
        ASSERT_EQ(control->Create(), S_OK);
        ASSERT_EQ(sdk.fail_next(GetParam().fail_call, GetParam().hr), S_OK);
    }
    com_ptr<IDispatch> late;
    ASSERT_EQ(control.query(late), S_OK);
    LONG priority = 1;
    std::vector<VARIANT> arguments;
    if (std::wstring_view(GetParam().member) == L"SetPriority") arguments.push_back(support::by_ref(priority));
    const auto r = support::late_call(late.get(), GetParam().member, arguments);
    EXPECT_EQ(r.hr, GetParam().hr);
    EXPECT_EQ(r.description, GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    members, late_failures,
    ::testing::Values(
        late_failure_case{"run_without_operation", nullptr, L"Run", object_not_set,
                          L"Object variable or With block variable not set"},
        late_failure_case{"priority_without_operation", nullptr, L"SetPriority", object_not_set,
                          L"Object variable or With block variable not set"},
        late_failure_case{"start_refused", L"Start", L"Run", E_ACCESSDENIED, L"Simulated failure of Start"},
        late_failure_case{"priority_refused", L"Priority", L"SetPriority", E_INVALIDARG,
                          L"Simulated failure of Priority"},
        late_failure_case{"create_refused", L"CreateEnrollmentOp", L"Create", REGDB_E_CLASSNOTREG,
                          L"Simulated failure of CreateEnrollmentOp"},
        late_failure_case{"reader_list_refused", L"CreateReaderList", L"GetDeviceSerial", REGDB_E_CLASSNOTREG,
                          L"Simulated failure of CreateReaderList"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(enrollment, RemoveReleasesTheOperationAndResetsTheFaceButKeepsLabelAndTemplate) {
    start_enrollment();
    for (LONG quality : {0, 0, 5}) ASSERT_EQ(sdk.sample(quality), S_OK);
    ASSERT_EQ(pictures(), "1110");
    ASSERT_EQ(sample_index(), 2);
    sdk.clear_log();

    EXPECT_EQ(control->Remove(), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{unadvise_line});
    EXPECT_EQ(sdk.live_objects(), 0);
    EXPECT_EQ(indicators(), all_red_hidden);
    EXPECT_EQ(pictures(), "0000");
    EXPECT_EQ(sample_index(), 0);
    EXPECT_EQ(label(), L"Low contrast");
    EXPECT_EQ(control->Remove(), S_OK);  // nothing to remove is no error
}

}  // namespace
}  // namespace tav::enroll
