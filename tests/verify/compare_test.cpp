// Compare's ten steps against the simulated SDK: what reaches the SDK in which
// order, the verdict and the score for every kind of answer, a failure at each
// step and what it leaves unchanged; SetTemplate and Results.
#include "tests/verify/verification_fixture.h"
#include "tests/support/late_call.h"

#include "framework/safearray.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace tav::verify {
namespace {

using support::log_lines;

constexpr double untouched = 4242.5;  // a score no comparison gives

std::wstring import_line(const std::wstring& text) {
    return L"Import VT_ARRAY|VT_UI1:" + std::to_wstring((text.size() + 1) / 2);
}
std::wstring compare_line(LONG reference, LONG captured) {
    return L"Compare finger:" + std::to_wstring(reference) + L" finger:" + std::to_wstring(captured) + L" 0 0";
}

TEST_F(verification, TheSameFingerMatchesAndAnotherDoesNotAndBothWriteTheScore) {
    capture(3);
    const std::wstring same = sdk.template_hex(3);
    const comparison match = compare(same, 7, untouched);
    EXPECT_EQ(match.hr, S_OK);
    EXPECT_EQ(match.verdict, 1);
    EXPECT_NE(match.score, untouched);
    EXPECT_EQ(results(), 1);
    EXPECT_EQ(results(), 1);  // it repeats, it does not compare again
    EXPECT_EQ(sdk.take_log(), (log_lines{L"CreateTemplate", import_line(same), L"CreateMatcher",
                                         L"SecurityLevel VT_R8:7", compare_line(3, 3)}));

    const std::wstring other = sdk.template_hex(4);
    const comparison miss = compare(other, 7, untouched);
    EXPECT_EQ(miss.hr, S_OK);
    EXPECT_EQ(miss.verdict, 0);
    EXPECT_NE(miss.score, untouched);
    EXPECT_LT(miss.score, match.score);
    EXPECT_EQ(results(), 0);
    // The matcher is made once; every Compare sets the level anew.
    EXPECT_EQ(sdk.take_log(),
              (log_lines{L"CreateTemplate", import_line(other), L"SecurityLevel VT_R8:7", compare_line(4, 3)}));
    EXPECT_FALSE(vertav().holds_reference_template());
    EXPECT_EQ(sdk.live_objects(), 3);  // operation, captured template, matcher
}

// Whether or not the SDK's template answers QueryInterface for the interface
// that declares the import call, Compare imports through the template interface.
class import_interface_answers : public verification, public ::testing::WithParamInterface<VARIANT_BOOL> {};

TEST_P(import_interface_answers, DoNotChangeWhatCompareImportsAndDecides) {
    ASSERT_EQ(sdk->TemplatesAnswerImportQuery(GetParam()), S_OK);
    capture(3);
    const std::wstring same = sdk.template_hex(3);
    const comparison match = compare(same);
    EXPECT_EQ(match.hr, S_OK) << support::error_description();
    EXPECT_EQ(match.verdict, 1);
    EXPECT_EQ(sdk.take_log(), (log_lines{L"CreateTemplate", import_line(same), L"CreateMatcher",
                                         L"SecurityLevel VT_R8:7", compare_line(3, 3)}));
    const std::wstring other = sdk.template_hex(4);
    const comparison miss = compare(other);
    EXPECT_EQ(miss.hr, S_OK) << support::error_description();
    EXPECT_EQ(miss.verdict, 0);
    EXPECT_EQ(sdk.take_log(),
              (log_lines{L"CreateTemplate", import_line(other), L"SecurityLevel VT_R8:7", compare_line(4, 3)}));
}

INSTANTIATE_TEST_SUITE_P(templates, import_interface_answers, ::testing::Values(VARIANT_FALSE, VARIANT_TRUE),
                         [](const auto& info) { return std::string(info.param ? "answering" : "not_answering"); });

TEST_F(verification, TheImportGetsAByteArrayVariantWithItsOwnCopyOfTheDecodedText) {
    capture(2);
    ASSERT_EQ(compare_finger(2).verdict, 1);
    const VARIANT& kept = vertav().reference_variant();
    ASSERT_EQ(V_VT(&kept), VT_ARRAY | VT_UI1);
    ASSERT_EQ(V_VT(&kept), 0x2011);
    unique_variant expected;
    ASSERT_EQ(sdk->TemplateBytes(2, expected.put()), S_OK);
    SAFEARRAY* const want = V_ARRAY(&expected.get());
    SAFEARRAY* const got = V_ARRAY(&kept);
    ASSERT_EQ(got->rgsabound[0].lLbound, 0);
    ASSERT_EQ(got->rgsabound[0].cElements, want->rgsabound[0].cElements);
    safearray_lock a(got), b(want);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), want->rgsabound[0].cElements), 0);
}

struct score_case {
    const char* name;
    SHORT verdict;  // as the SDK writes it
    std::function<unique_variant()> score;
    LONG expected_verdict;
    double expected_score;
};

unique_variant text(const wchar_t* s) {
    unique_variant v;
    V_VT(v.addr()) = VT_BSTR;
    V_BSTR(v.addr()) = SysAllocString(s);
    return v;
}
unique_variant of_i2(SHORT n) {
    unique_variant v;
    V_VT(v.addr()) = VT_I2;
    V_I2(v.addr()) = n;
    return v;
}

class scores : public verification, public ::testing::WithParamInterface<score_case> {};

TEST_P(scores, OnlyMinusOneIsAMatchAndEveryNumberBecomesTheDoubleScore) {
    capture(1);
    unique_variant score = GetParam().score();
    ASSERT_EQ(sdk->SetCompareResult(GetParam().verdict, score.get()), S_OK);
    const comparison c = compare_finger(1, 7, untouched);
    EXPECT_EQ(c.hr, S_OK) << support::error_description();
    EXPECT_EQ(c.verdict, GetParam().expected_verdict);
    EXPECT_EQ(c.score, GetParam().expected_score);
    EXPECT_EQ(results(), GetParam().expected_verdict);
}

INSTANTIATE_TEST_SUITE_P(
    answers, scores,
    ::testing::Values(score_case{"i4_seven_match", -1, [] { return unique_variant::of_i4(7); }, 1, 7.0},
                      score_case{"empty_match", -1, [] { return unique_variant(); }, 1, 0.0},
                      score_case{"r8_no_match", 0, [] { return unique_variant::of_r8(42.25); }, 0, 42.25},
                      score_case{"plus_one_is_no_match", 1, [] { return unique_variant::of_r8(5); }, 0, 5.0},
                      score_case{"other_true_value_is_no_match", 2, [] { return unique_variant::of_i4(1); }, 0, 1.0},
                      score_case{"r4", -1, [] { return unique_variant::of_r4(2.5f); }, 1, 2.5},
                      score_case{"negative_i2", 0, [] { return of_i2(-3); }, 0, -3.0},
                      score_case{"digits_as_text", -1, [] { return text(L"12"); }, 1, 12.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct unreadable_case {
    const char* name;
    std::function<unique_variant()> score;
};

class unreadable_scores : public verification, public ::testing::WithParamInterface<unreadable_case> {};

TEST_P(unreadable_scores, FailWithTypeMismatchAtStepEightAfterTheSdkHasGivenItsVerdict) {
    capture(1);
    ASSERT_EQ(compare_finger(1).verdict, 1);
    unique_variant score = GetParam().score();
    ASSERT_EQ(sdk->SetCompareResult(0, score.get()), S_OK);
    const comparison c = compare_finger(1, 7, untouched);
    EXPECT_EQ(c.hr, type_mismatch);
    EXPECT_EQ(support::error_description(), L"Type mismatch");
    EXPECT_EQ(c.verdict, 0);
    EXPECT_EQ(c.score, untouched);
    EXPECT_EQ(results(), 0);  // the SDK's compare call wrote it
    EXPECT_TRUE(vertav().holds_reference_template());
}

INSTANTIATE_TEST_SUITE_P(answers, unreadable_scores,
                         ::testing::Values(unreadable_case{"words", [] { return text(L"abc"); }},
                                           unreadable_case{"null", [] {
                                               unique_variant v;
                                               V_VT(v.addr()) = VT_NULL;
                                               return v;
                                           }},
                                           unreadable_case{"error", [] {
                                               unique_variant v;
                                               V_VT(v.addr()) = VT_ERROR;
                                               V_ERROR(v.addr()) = DISP_E_PARAMNOTFOUND;
                                               return v;
                                           }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure at one step, after a Compare that matched: the host gets the
// error and 0, its score stays, and the verdict stays unless the SDK gave one.
struct failure_case {
    const char* name;
    std::function<HRESULT(const support::simulated_sdk&)> prepare;  // S_OK: nothing to prepare
    std::wstring (*text)(const support::simulated_sdk&);
    HRESULT expected;
    log_lines (*expected_log)(const std::wstring& text);
    bool reference_kept;
};

std::wstring finger_one(const support::simulated_sdk& sdk) { return sdk.template_hex(1); }
std::wstring too_long(const support::simulated_sdk&) { return std::wstring(65535, L'A'); }
std::wstring not_a_template(const support::simulated_sdk&) { return L"ZZZZ"; }

class failing_steps : public verification, public ::testing::WithParamInterface<failure_case> {};

TEST_P(failing_steps, EndCompareThereAndLeaveTheScoreAndTheEarlierVerdict) {
    capture(1);
    ASSERT_EQ(compare_finger(1).verdict, 1);
    const LONG objects = sdk.live_objects();
    sdk.clear_log();
    ASSERT_EQ(GetParam().prepare(sdk), S_OK);
    const std::wstring text = GetParam().text(sdk);

    const comparison c = compare(text, 7, untouched);
    EXPECT_EQ(c.hr, GetParam().expected);
    EXPECT_NE(support::error_description(), L"<none>");
    EXPECT_EQ(c.verdict, 0);
    EXPECT_EQ(c.score, untouched);
    EXPECT_EQ(results(), 1);
    EXPECT_EQ(sdk.take_log(), GetParam().expected_log(text));
    EXPECT_EQ(vertav().holds_reference_template(), GetParam().reference_kept);
    EXPECT_EQ(sdk.live_objects(), objects + (GetParam().reference_kept ? 1 : 0));

    // The next Compare releases what this one left, and works.
    const comparison next = compare_finger(1);
    EXPECT_EQ(next.hr, S_OK);
    EXPECT_EQ(next.verdict, 1);
    EXPECT_FALSE(vertav().holds_reference_template());
    EXPECT_EQ(sdk.live_objects(), objects);
}

HRESULT nothing(const support::simulated_sdk&) { return S_OK; }

INSTANTIATE_TEST_SUITE_P(
    steps, failing_steps,
    ::testing::Values(
        failure_case{"step1_text_over_the_limit", nothing, too_long, overflow,
                     [](const std::wstring&) { return log_lines{}; }, false},
        failure_case{"step3_template_not_made", [](auto& sdk) { return sdk.fail_next(L"CreateTemplate", E_OUTOFMEMORY); },
                     finger_one, E_OUTOFMEMORY, [](const std::wstring&) { return log_lines{L"CreateTemplate"}; },
                     false},
        failure_case{"step4_import_refused", [](auto& sdk) { return sdk.fail_next(L"Import", E_INVALIDARG); },
                     finger_one, E_INVALIDARG,
                     [](const std::wstring& t) { return log_lines{L"CreateTemplate", import_line(t)}; }, true},
        failure_case{"step4_bytes_no_template", nothing, not_a_template, sim::e_not_a_template,
                     [](const std::wstring& t) { return log_lines{L"CreateTemplate", import_line(t)}; }, true},
        failure_case{"step6_level_refused", [](auto& sdk) { return sdk.fail_next(L"SecurityLevel", E_INVALIDARG); },
                     finger_one, E_INVALIDARG,
                     [](const std::wstring& t) {
                         return log_lines{L"CreateTemplate", import_line(t), L"SecurityLevel VT_R8:7"};
                     },
                     true},
        failure_case{"step7_compare_refused", [](auto& sdk) { return sdk.fail_next(L"Compare", E_UNEXPECTED); },
                     finger_one, E_UNEXPECTED,
                     [](const std::wstring& t) {
                         return log_lines{L"CreateTemplate", import_line(t), L"SecurityLevel VT_R8:7",
                                          compare_line(1, 1)};
                     },
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(verification, AMatcherThatCannotBeMadeIsMadeByTheNextCompareAndThenKept) {
    capture(5);
    ASSERT_EQ(sdk.fail_next(L"CreateMatcher", E_OUTOFMEMORY), S_OK);
    const std::wstring text = sdk.template_hex(5);
    const comparison failed = compare(text, 7, untouched);
    EXPECT_EQ(failed.hr, E_OUTOFMEMORY);
    EXPECT_EQ(failed.verdict, 0);
    EXPECT_EQ(failed.score, untouched);
    EXPECT_EQ(sdk.take_log(), (log_lines{L"CreateTemplate", import_line(text), L"CreateMatcher"}));
    EXPECT_TRUE(vertav().holds_reference_template());

    EXPECT_EQ(compare(text).verdict, 1);
    EXPECT_EQ(compare(text).verdict, 1);
    const log_lines log = sdk.take_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), L"CreateMatcher"), 1);
}

TEST_F(verification, ANewControlAnswersNoMatchAndItsCompareFailsWithTheSdksError) {
    EXPECT_EQ(results(), 0);
    const comparison c = compare_finger(3, 7, untouched);
    EXPECT_EQ(c.hr, sim::e_no_captured_template);
    EXPECT_NE(support::error_description(), L"<none>");
    EXPECT_EQ(c.verdict, 0);
    EXPECT_EQ(c.score, untouched);
    EXPECT_EQ(results(), 0);
    const std::wstring text = sdk.template_hex(3);
    EXPECT_EQ(sdk.take_log(), (log_lines{L"CreateTemplate", import_line(text), L"CreateMatcher",
                                         L"SecurityLevel VT_R8:7", L"Compare finger:3 null 0 0"}));
}

struct level_case {
    double level;
    const wchar_t* logged;
};

class levels : public verification, public ::testing::WithParamInterface<level_case> {};

TEST_P(levels, ReachTheSdkUnchangedAsADouble) {
    capture(2);
    const comparison c = compare_finger(2, GetParam().level);
    EXPECT_EQ(c.hr, S_OK);
    const log_lines log = sdk.take_log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], std::wstring(L"SecurityLevel VT_R8:") + GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(values, levels,
                         ::testing::Values(level_case{-1.5, L"-1.5"}, level_case{0, L"0"},
                                           level_case{7, L"7"}, level_case{123456.75, L"123456.75"},
                                           level_case{-1e300, L"-1e+300"}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST_F(verification, CompareDecodesItsOwnTextWhateverSetTemplateWasGiven) {
    capture(7);
    unique_bstr other(sdk.template_hex(8));
    BSTR variable = other.get();
    ASSERT_EQ(control->SetTemplate(&variable), S_OK);
    EXPECT_EQ(variable, other.get());
    EXPECT_EQ(compare_finger(7).verdict, 1);
    ASSERT_EQ(control->SetTemplate(&variable), S_OK);
    EXPECT_EQ(compare_finger(8).verdict, 0);
}

TEST_F(verification, SetTemplateFailsOnlyForTextsOverTheCodecsLimit) {
    struct {
        std::wstring text;
        HRESULT expected;
    } const cases[] = {
        {L"", S_OK},
        {L"000aff", S_OK},
        {L"not hex at all", S_OK},
        {std::wstring(65534, L'F'), S_OK},
        {std::wstring(65535, L'F'), overflow},
        {std::wstring(100000, L'0'), overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text.size() << " characters");
        unique_bstr text(c.text);
        BSTR variable = text.get();
        EXPECT_EQ(control->SetTemplate(&variable), c.expected);
        EXPECT_EQ(variable, text.get());
    }
    BSTR null_text = nullptr;
    EXPECT_EQ(control->SetTemplate(&null_text), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{});
}

TEST_F(verification, ATextAtTheCodecsLimitStillReachesTheSdk) {
    capture(1);
    const std::wstring longest(65534, L'0');
    const comparison c = compare(longest, 7, untouched);
    EXPECT_EQ(c.hr, sim::e_not_a_template);
    EXPECT_EQ(sdk.take_log(), (log_lines{L"CreateTemplate", L"Import VT_ARRAY|VT_UI1:32767"}));
}

TEST_F(verification, RemoveReleasesTheTemplateAFailedCompareLeftBehind) {
    capture(4);
    ASSERT_EQ(sdk.fail_next(L"SecurityLevel", E_INVALIDARG), S_OK);
    ASSERT_EQ(compare_finger(4).hr, E_INVALIDARG);
    ASSERT_TRUE(vertav().holds_reference_template());
    const LONG objects = sdk.live_objects();
    ASSERT_EQ(control->Remove(), S_OK);
    EXPECT_FALSE(vertav().holds_reference_template());
    EXPECT_EQ(sdk.live_objects(), objects - 2);  // the reference template and the operation
    EXPECT_EQ(compare_finger(4).verdict, 1);  // against the last capture
}

TEST_F(verification, ComparesLateBoundWithTheHostsVariablesByReference) {
    capture(6);
    com_ptr<IDispatch> late;
    ASSERT_EQ(control.query(late), S_OK);
    unique_variant text = verify::text(sdk.template_hex(6).c_str());
    unique_variant score = unique_variant::of_r8(untouched);
    unique_variant level = unique_variant::of_i4(7);  // a script's number is not a double
    const auto r = support::late_call(late.get(), L"Compare",
                                      {support::by_ref(*text.addr()), support::by_ref(*score.addr()),
                                       support::by_ref(*level.addr())});
    ASSERT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.type(), VT_I4);
    EXPECT_EQ(V_I4(&r.value.get()), 1);
    EXPECT_EQ(score.type(), VT_R8);
    EXPECT_NE(V_R8(&score.get()), untouched);
    EXPECT_EQ(text.type(), VT_BSTR);
    EXPECT_EQ(unique_bstr::view_of(V_BSTR(&text.get())), sdk.template_hex(6));

    const auto again = support::late_call(late.get(), L"Results");
    ASSERT_EQ(again.hr, S_OK);
    EXPECT_EQ(V_I4(&again.value.get()), 1);
}

// The SDK's answer for the late-bound tables below: a match scored 12.75.
constexpr double sdk_score = 12.75;

TEST_F(verification, ALateBoundScoreVariableOfAnySubtypeReceivesTheSdksScoreAsADouble) {
    capture(6);
    com_ptr<IDispatch> late;
    ASSERT_EQ(control.query(late), S_OK);
    unique_variant held[] = {unique_variant(), unique_variant(), of_i2(0), unique_variant::of_i4(0),
                             unique_variant(), unique_variant::of_r4(0), unique_variant::of_r8(0), unique_variant(),
                             unique_variant(), text(L""), text(L"0"), text(L"words"), unique_variant()};
    V_VT(held[1].addr()) = VT_NULL;
    V_VT(held[4].addr()) = VT_UI1;
    V_VT(held[7].addr()) = VT_CY;
    V_VT(held[8].addr()) = VT_DATE;
    V_VT(held[12].addr()) = VT_BOOL;
    V_BOOL(held[12].addr()) = VARIANT_TRUE;
    for (unique_variant& score : held) {
        const VARTYPE before = score.type();
        ASSERT_EQ(sdk->SetCompareResult(-1, unique_variant::of_r8(sdk_score).get()), S_OK);
        unique_variant regtemp = text(sdk.template_hex(6).c_str());
        unique_variant level = unique_variant::of_i4(7);
        const auto r = support::late_call(late.get(), L"Compare",
                                          {support::by_ref(*regtemp.addr()), support::by_ref(*score.addr()),
                                           support::by_ref(*level.addr())});
        ASSERT_EQ(r.hr, S_OK) << "held " << before << ": " << r.description;
        EXPECT_EQ(V_I4(&r.value.get()), 1) << "held " << before;
        ASSERT_EQ(score.type(), VT_R8) << "held " << before;
        EXPECT_EQ(V_R8(&score.get()), sdk_score) << "held " << before;
        EXPECT_EQ(level.type(), VT_I4) << "held " << before;
        EXPECT_EQ(V_I4(&level.get()), 7) << "held " << before;
    }
}

VARIANT typed_ref(VARTYPE vt, void* target) {
    VARIANT v;
    V_VT(&v) = static_cast<VARTYPE>(VT_BYREF | vt);
    V_BYREF(&v) = target;
    return v;
}

TEST_F(verification, ALateBoundTypedScoreGetsTheScoreInItsOwnTypeOrFailsAfterTheComparisonWritingNothing) {
    capture(6);
    com_ptr<IDispatch> late;
    ASSERT_EQ(control.query(late), S_OK);
    double r8 = untouched;
    float r4 = 0;
    SHORT i2 = 0;
    BYTE ui1 = 77;
    SHORT too_small = 5;
    struct typed_case {
        const char* what;
        VARIANT score;
        double sdk_gives;
        SHORT sdk_verdict;
        HRESULT expected;
    };
    const typed_case cases[] = {
        {"a double, written in place", typed_ref(VT_R8, &r8), sdk_score, -1, S_OK},
        {"a single", typed_ref(VT_R4, &r4), sdk_score, -1, S_OK},
        {"an integer, rounded", typed_ref(VT_I2, &i2), sdk_score, 0, S_OK},
        {"a byte for a negative score", typed_ref(VT_UI1, &ui1), -3, -1, overflow},
        {"an integer for a score beyond it", typed_ref(VT_I2, &too_small), 1e6, 0, overflow},
    };
    for (const typed_case& c : cases) {
        ASSERT_EQ(sdk->SetCompareResult(c.sdk_verdict, unique_variant::of_r8(c.sdk_gives).get()), S_OK);
        unique_variant regtemp = text(sdk.template_hex(6).c_str());
        double level = 7;
        const auto r = support::late_call(late.get(), L"Compare",
                                          {support::by_ref(*regtemp.addr()), c.score, typed_ref(VT_R8, &level)});
        EXPECT_EQ(r.hr, c.expected) << c.what << ": " << r.description;
        EXPECT_EQ(level, 7) << c.what;
        EXPECT_EQ(results(), c.sdk_verdict == -1 ? 1 : 0) << c.what << ": the comparison was done";
    }
    EXPECT_EQ(r8, sdk_score);
    EXPECT_EQ(r4, 12.75f);
    EXPECT_EQ(i2, 13);
    EXPECT_EQ(ui1, 77);
    EXPECT_EQ(too_small, 5);
}

}  // namespace
}  // namespace tav::verify
