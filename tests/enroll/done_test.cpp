// The end of an enrollment: the SDK's template exported as TemplateText,
// stored, then Done raised to the host, whose handler may call the control
// again or let go of it; and the exports that fail. How both controls raise
// Done is tests/controls/done_test.cpp.
#include "tests/enroll/enrollment_fixture.h"
#include "tests/enroll/fake_template.h"
#include "framework/safearray.h"

#include <algorithm>
#include <functional>

namespace tav::enroll {
namespace {

using support::log_lines;
using indicator_row = std::vector<std::string>;

void four_good_samples(const support::simulated_sdk& sdk) {
    for (int n = 0; n < 4; ++n) ASSERT_EQ(sdk.sample(0), S_OK);
}

bool logged(const log_lines& log, const std::wstring& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST_F(enrollment, TheHostsDoneHandlerReadsTheExportedTemplateAsText) {
    host_in_container();
    auto done = support::advise_done(control.get(), DIID___RegTav);
    std::wstring read_in_handler;
    done->on_done = [&] { read_in_handler = template_text(); };
    start_enrollment();
    four_good_samples(sdk);
    sdk.clear_log();

    ASSERT_EQ(sdk.done(3), S_OK);
    EXPECT_EQ(done->received, 1);
    EXPECT_EQ(read_in_handler, sdk.template_hex(3));
    EXPECT_FALSE(read_in_handler.empty());
    EXPECT_EQ(template_text(), read_in_handler);
    EXPECT_EQ(sdk.take_log(), log_lines{L"Export VT_BYREF|VT_VARIANT:VT_EMPTY"});
    EXPECT_EQ(sample_index(), 4);
}

TEST_F(enrollment, EachEnrollmentReplacesTheTextOnlyWhenItIsDone) {
    auto done = support::advise_done(control.get(), DIID___RegTav);
    EXPECT_EQ(template_text(), L"");
    start_enrollment();
    four_good_samples(sdk);
    ASSERT_EQ(sdk.done(1), S_OK);
    const std::wstring first = sdk.template_hex(1);
    ASSERT_EQ(template_text(), first);

    ASSERT_EQ(control->Remove(), S_OK);
    EXPECT_EQ(template_text(), first);
    start_enrollment();
    four_good_samples(sdk);
    EXPECT_EQ(template_text(), first);
    ASSERT_EQ(sdk.done(2), S_OK);
    EXPECT_EQ(template_text(), sdk.template_hex(2));
    EXPECT_NE(first, sdk.template_hex(2));

    // Every SDK Done is one Done of the control.
    ASSERT_EQ(sdk.done(4), S_OK);
    EXPECT_EQ(done->received, 3);
    EXPECT_EQ(template_text(), sdk.template_hex(4));
}

struct failed_export_case {
    const char* name;
    std::function<HRESULT(const support::simulated_sdk&)> raise_done;
};

class failed_exports : public enrollment, public ::testing::WithParamInterface<failed_export_case> {};

// The SDK's Done with an object whose Export puts `exported` in place of the bytes.
HRESULT done_with_export_of(const support::simulated_sdk& sdk, unique_variant exported) {
    auto object = make<fake_template>(std::move(exported));
    unique_variant argument = unique_variant::of_dispatch(com_ptr<IDispatch>::from(object.get()).detach());
    const HRESULT hr = sdk->Raise(1, argument.get());
    return SUCCEEDED(hr) && object->exports != 1 ? E_UNEXPECTED : hr;
}

TEST_P(failed_exports, RaiseNoDoneAndKeepTheTextBefore) {
    auto done = support::advise_done(control.get(), DIID___RegTav);
    start_enrollment();
    ASSERT_EQ(sdk.done(1), S_OK);
    ASSERT_EQ(done->received, 1);
    const std::wstring before = template_text();

    EXPECT_EQ(GetParam().raise_done(sdk), S_OK);  // the SDK hears of no failure
    EXPECT_EQ(done->received, 1);
    EXPECT_EQ(template_text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    templates, failed_exports,
    ::testing::Values(
        failed_export_case{"export_refused",
                           [](const support::simulated_sdk& sdk) {
                               const HRESULT hr = sdk.fail_next(L"Export", E_FAIL);
                               return FAILED(hr) ? hr : sdk.done(2);
                           }},
        failed_export_case{"empty_reference", [](const support::simulated_sdk& sdk) { return sdk.done(-1); }},
        failed_export_case{"object_that_is_no_template",
                           [](const support::simulated_sdk& sdk) { return sdk.done(-2); }},
        failed_export_case{"export_gives_text",
                           [](const support::simulated_sdk& sdk) {
                               VARIANT text;
                               V_VT(&text) = VT_BSTR;
                               V_BSTR(&text) = SysAllocString(L"00FF");
                               return done_with_export_of(sdk, unique_variant::attach(text));
                           }},
        failed_export_case{"export_gives_nothing",
                           [](const support::simulated_sdk& sdk) { return done_with_export_of(sdk, unique_variant()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(enrollment, AnExportWithAnyLowerBoundGivesTheBytesInOrder) {
    auto done = support::advise_done(control.get(), DIID___RegTav);
    start_enrollment();
    SAFEARRAYBOUND bound{3, 5};  // indexes 5 to 7
    unique_safearray bytes = unique_safearray::attach(SafeArrayCreate(VT_UI1, 1, &bound));
    ASSERT_TRUE(bytes);
    {
        safearray_lock lock(bytes.get());
        ASSERT_EQ(lock.status(), S_OK);
        const BYTE values[] = {0x00, 0x0A, 0xFF};
        std::copy(std::begin(values), std::end(values), lock.data<BYTE>());
    }
    ASSERT_EQ(done_with_export_of(sdk, unique_variant::of_array(bytes.detach(), VT_UI1)), S_OK);
    EXPECT_EQ(done->received, 1);
    EXPECT_EQ(template_text(), L"000AFF");
}

// What a host does from inside its handler of Done, and what the control
// looks like once the SDK's Done has returned.
struct reentry_case {
    const char* name;
    std::function<void(com_ptr<_RegTav>&)> inside_done;
    indicator_row indicators_after;
    SHORT sample_index_after;
    LONG live_after;  // simulated objects
};

class reentry : public enrollment, public ::testing::WithParamInterface<reentry_case> {};

TEST_P(reentry, TheHostMayCallTheControlAgainFromItsDoneHandler) {
    host_in_container();
    auto done = support::advise_done(control.get(), DIID___RegTav);
    std::wstring text_inside;
    done->on_done = [&] {
        text_inside = template_text();
        GetParam().inside_done(control);
    };
    start_enrollment();
    four_good_samples(sdk);

    ASSERT_EQ(sdk.done(6), S_OK);
    EXPECT_EQ(done->received, 1);
    EXPECT_EQ(text_inside, sdk.template_hex(6));
    EXPECT_EQ(template_text(), sdk.template_hex(6));
    EXPECT_EQ(indicators(), GetParam().indicators_after);
    EXPECT_EQ(sample_index(), GetParam().sample_index_after);
    EXPECT_EQ(sdk.live_objects(), GetParam().live_after);
}

const indicator_row all_green(4, "green shown");
const indicator_row first_shown{"red shown", "red hidden", "red hidden", "red hidden"};

INSTANTIATE_TEST_SUITE_P(
    calls, reentry,
    ::testing::Values(
        reentry_case{"nothing", [](com_ptr<_RegTav>&) {}, all_green, 4, 1},
        reentry_case{"remove", [](com_ptr<_RegTav>& c) { EXPECT_EQ(c->Remove(), S_OK); }, all_red_hidden, 0, 0},
        reentry_case{"create", [](com_ptr<_RegTav>& c) { EXPECT_EQ(c->Create(), S_OK); }, all_red_hidden, 4, 1},
        reentry_case{"create_run",
                     [](com_ptr<_RegTav>& c) {
                         EXPECT_EQ(c->Create(), S_OK);
                         EXPECT_EQ(c->Run(), S_OK);
                     },
                     first_shown, 4, 1},
        reentry_case{"run", [](com_ptr<_RegTav>& c) { EXPECT_EQ(c->Run(), S_OK); }, all_green, 4, 1},
        reentry_case{"remove_create_run",
                     [](com_ptr<_RegTav>& c) {
                         EXPECT_EQ(c->Remove(), S_OK);
                         EXPECT_EQ(c->Create(), S_OK);
                         EXPECT_EQ(c->Run(), S_OK);
                     },
                     first_shown, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

const std::wstring unadvise_line = L"Unadvise {BF015FB2-0034-4E8B-9CFB-FE8CE0362AAB}";

TEST_F(enrollment, AHostThatLetsGoOfTheControlInsideDoneDoesNotPullItFromUnderTheHandler) {
    auto done = support::advise_done(control.get(), DIID___RegTav);
    std::wstring text_inside;
    long objects_inside = 0;
    done->on_done = [&] {
        text_inside = template_text();
        objects_inside = module::count();
        control.reset();  // the host's last reference
        EXPECT_EQ(module::count(), objects_inside) << "the running handler holds the control";
        EXPECT_FALSE(logged(sdk.take_log(), unadvise_line));
    };
    start_enrollment();
    four_good_samples(sdk);

    ASSERT_EQ(sdk.done(2), S_OK);
    EXPECT_EQ(text_inside, sdk.template_hex(2));
    EXPECT_FALSE(control);
    // Gone once the SDK's Done has returned, and its operation with it.
    EXPECT_LT(module::count(), objects_inside);
    EXPECT_TRUE(logged(sdk.take_log(), unadvise_line));
    EXPECT_EQ(sdk.live_objects(), 0);
}

}  // namespace
}  // namespace tav::enroll
