// Create, Run, SetPriority and Remove in the states only an enrollment has,
// what each asks of the SDK, and how each fails; what both controls do alike
// is tests/controls/lifecycle_test.cpp.
#include "tests/enroll/enrollment_fixture.h"
#include "tests/support/late_call.h"

#include <climits>

namespace tav::enroll {
namespace {

using support::log_lines;

constexpr HRESULT object_not_set = static_cast<HRESULT>(0x800A005B);
const std::wstring unadvise_line = L"Unadvise {BF015FB2-0034-4E8B-9CFB-FE8CE0362AAB}";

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
