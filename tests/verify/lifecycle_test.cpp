// Create, Run, SetPriority and Remove in the states only a verification has,
// what each asks of the SDK, the message boxes of a refused priority and of
// the SDK's errors, and how each member fails; what both controls do alike
// is tests/controls/lifecycle_test.cpp.
#include "tests/verify/verification_fixture.h"
#include "tests/support/late_call.h"

#include "framework/message_box.h"

#include <climits>

namespace tav::verify {
namespace {

using support::log_lines;

const std::wstring unadvise_line = L"Unadvise {B163C653-1417-45A1-B993-C5F669112585}";

// The refused priority's box as a user meets it.
void expect_priority_box(const box_catcher& boxes, HWND owner) {
    ASSERT_EQ(boxes.seen().size(), 1u);
    const seen_box& box = boxes.seen()[0];
    EXPECT_EQ(box.text, L"Value to Big");
    EXPECT_EQ(box.title, message_box_title);
    EXPECT_EQ(box.icon, box_catcher::stop_sign());
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.ok_button);
    EXPECT_EQ(box.owner, owner);
    EXPECT_TRUE(boxes.all_closed()) << "the write returned before the box was closed";
}

TEST_F(verification, ANewControlRefusesRunAndPrioritiesButShowsTheBoxForOthers) {
    const std::string before = indicator();
    EXPECT_EQ(control->Run(), object_not_set);
    EXPECT_EQ(support::error_description(), L"Object variable or With block variable not set");
    EXPECT_EQ(indicator(), before);
    EXPECT_EQ(control->put_SetPriority(2), object_not_set);
    EXPECT_TRUE(boxes.seen().empty());

    EXPECT_EQ(control->put_SetPriority(7), S_OK);
    expect_priority_box(boxes, nullptr);
    EXPECT_EQ(sdk.take_log(), log_lines{});

    EXPECT_EQ(control->Remove(), S_OK);
    EXPECT_EQ(control->Remove(), S_OK);  // nothing to remove is no error
    EXPECT_EQ(indicator().substr(0, 3), "red");
    EXPECT_EQ(label(), L"Label1");
    EXPECT_EQ(picture(), nullptr);
}

TEST_F(verification, CreateHidesTheIndicatorWithItsColourRemoveTurnsItRedAndKeepsItShown) {
    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);
    EXPECT_EQ(indicator(), "green shown");
    // Create hides it and leaves its colour; Run shows it as it is.
    EXPECT_EQ(control->Create(), S_OK);
    EXPECT_EQ(indicator(), "green hidden");
    EXPECT_EQ(control->Run(), S_OK);
    EXPECT_EQ(indicator(), "green shown");
    EXPECT_NE(picture(), nullptr);

    sdk.clear_log();
    EXPECT_EQ(control->Remove(), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{unadvise_line});
    EXPECT_EQ(sdk.live_objects(), 0);
    EXPECT_EQ(indicator(), "red shown");
    EXPECT_EQ(picture(), nullptr);
    EXPECT_EQ(label(), L"Good Quality");
    EXPECT_EQ(control->Create(), S_OK);
    EXPECT_EQ(indicator(), "red hidden");
}

TEST_F(verification, RunAndPrioritiesAfterRemoveFailAndCallNothing) {
    start_capture();
    ASSERT_EQ(control->Remove(), S_OK);
    sdk.clear_log();
    EXPECT_EQ(control->Run(), object_not_set);
    EXPECT_EQ(control->put_SetPriority(1), object_not_set);
    EXPECT_EQ(sdk.take_log(), log_lines{});
    EXPECT_TRUE(boxes.seen().empty());
}

struct priority_case {
    SHORT value;
    bool reaches_sdk;  // else the box
};

class priorities : public verification, public ::testing::WithParamInterface<priority_case> {};

TEST_P(priorities, OneToThreeReachTheSdkWithTheWindowAndEveryOtherValueShowsTheStopSignBox) {
    host_in_container();
    const HWND own = support::control_window(control.get());
    ASSERT_TRUE(IsWindow(own));
    ASSERT_EQ(control->Create(), S_OK);
    sdk.clear_log();
    const SHORT value = GetParam().value;
    const bool reaches = GetParam().reaches_sdk;
    const log_lines expected = reaches ? log_lines{support::priority_line(value, own)} : log_lines{};

    EXPECT_EQ(control->put_SetPriority(value), S_OK);
    EXPECT_EQ(sdk.take_log(), expected);
    if (reaches) {
        EXPECT_TRUE(boxes.seen().empty());
    } else {
        expect_priority_box(boxes, GetAncestor(own, GA_ROOT));
    }

    // The same written late-bound, as a script's `ctl.SetPriority = value`.
    boxes.forget();
    com_ptr<IDispatch> late;
    ASSERT_EQ(control.query(late), S_OK);
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = value;
    const auto r = support::late_call(late.get(), L"SetPriority", {argument}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(sdk.take_log(), expected);
    EXPECT_EQ(boxes.seen().size(), reaches ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(values, priorities,
                         ::testing::Values(priority_case{1, true}, priority_case{2, true}, priority_case{3, true},
                                           priority_case{0, false}, priority_case{-1, false},
                                           priority_case{4, false}, priority_case{7, false},
                                           priority_case{SHRT_MIN, false}, priority_case{SHRT_MAX, false}),
                         [](const auto& info) {
                             const int v = info.param.value;
                             return (v < 0 ? "minus_" : "") + std::to_string(v < 0 ? -v : v);
                         });

struct error_case {
    LONG code;
    const wchar_t* text;
};

class sdk_errors : public verification, public ::testing::WithParamInterface<error_case> {};

TEST_P(sdk_errors, ShowTheCodeInDecimalWithAnOkButtonAndChangeNothingElse) {
    host_in_container();
    auto done = support::advise_done(control.get(), DIID___VerTav);
    ASSERT_NE(done->cookie, 0u);
    start_capture();
    ASSERT_EQ(sdk.sample(5), S_OK);
    sdk.clear_log();
    const std::string dot = indicator();
    IPictureDisp* const shown = picture();

    ASSERT_EQ(sdk.error(GetParam().code), S_OK);
    EXPECT_EQ(sdk.delivered(), 1);
    ASSERT_EQ(boxes.seen().size(), 1u);
    const seen_box& box = boxes.seen()[0];
    EXPECT_EQ(box.text, GetParam().text);
    EXPECT_EQ(box.title, message_box_title);
    EXPECT_EQ(box.icon, nullptr);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.ok_button);
    EXPECT_EQ(box.owner, GetAncestor(support::control_window(control.get()), GA_ROOT));
    EXPECT_TRUE(boxes.all_closed()) << "the handler returned before the box was closed";

    EXPECT_EQ(done->received, 0);
    EXPECT_EQ(indicator(), dot);
    EXPECT_EQ(picture(), shown);
    EXPECT_EQ(label(), L"Low contrast");
    EXPECT_EQ(sdk.take_log(), log_lines{});
    EXPECT_EQ(control->Run(), S_OK);  // the operation is still there
}

INSTANTIATE_TEST_SUITE_P(codes, sdk_errors,
                         ::testing::Values(error_case{5, L"5"}, error_case{0, L"0"}, error_case{-1, L"-1"},
                                           error_case{1234567, L"1234567"},
                                           error_case{LONG_MIN, L"-2147483648"},
                                           error_case{LONG_MAX, L"2147483647"}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST_F(verification, ArgumentsThatAreNoPlaceFailWithoutCrashing) {
    double score = 0;
    double level = 0;
    LONG verdict = -99;
    BSTR text = nullptr;
    EXPECT_EQ(control->Compare(nullptr, &score, &level, &verdict), E_POINTER);
    EXPECT_EQ(verdict, 0);
    EXPECT_EQ(control->Compare(&text, nullptr, &level, &verdict), E_POINTER);
    EXPECT_EQ(control->Compare(&text, &score, nullptr, &verdict), E_POINTER);
    EXPECT_EQ(control->Compare(&text, &score, &level, nullptr), E_POINTER);
    EXPECT_EQ(control->SetTemplate(nullptr), E_POINTER);
    EXPECT_EQ(control->Results(nullptr), E_POINTER);
    EXPECT_EQ(control->SaveImage(nullptr), E_POINTER);
    EXPECT_EQ(sdk.take_log(), log_lines{});
}

}  // namespace
}  // namespace tav::verify
