// Sample feedback on the enrollment control: quality messages, indicators and
// sampleIndex for good and bad samples, each sample's picture shown in the
// current box, and the steps of asking for it that stop it. The size it is
// asked for, and a bad or unknown quality code, are in
// tests/controls/samples_test.cpp.
#include "tests/enroll/enrollment_fixture.h"
#include "tests/enroll/fake_sample.h"

#include <climits>
#include <cmath>
#include <limits>

namespace tav::enroll {
namespace {

using support::log_lines;
using indicator_row = std::vector<std::string>;

const std::wstring orientation_line = L"PictureOrientation VT_I4:1";

TEST_F(enrollment, FourGoodSamplesTurnTheIndicatorsGreenOneAfterAnotherAndFillTheBoxes) {
    host_in_container();
    start_enrollment();
    struct after_sample {
        indicator_row indicators;
        const char* pictures;
    };
    const after_sample expected[] = {
        {{"green shown", "red shown", "red hidden", "red hidden"}, "1000"},
        {{"green shown", "green shown", "red shown", "red hidden"}, "1100"},
        {{"green shown", "green shown", "green shown", "red shown"}, "1110"},
        {{"green shown", "green shown", "green shown", "green shown"}, "1111"},
    };
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE("sample " + std::to_string(n + 1));
        ASSERT_EQ(sdk.sample(0), S_OK);
        EXPECT_EQ(label(), L"Good Quality");
        EXPECT_EQ(indicators(), expected[n].indicators);
        EXPECT_EQ(pictures(), expected[n].pictures);
        EXPECT_EQ(sample_index(), n + 1);
    }
}

TEST_F(enrollment, ABadSamplesPictureStaysInItsBoxUntilTheNextSampleReplacesIt) {
    start_enrollment();
    ASSERT_EQ(sdk.sample(3), S_OK);
    EXPECT_EQ(pictures(), "1000");
    EXPECT_EQ(sample_index(), 0);
    IPictureDisp* const bad = picture_in(0);
    ASSERT_EQ(sdk.sample(0), S_OK);
    EXPECT_EQ(pictures(), "1000");
    EXPECT_NE(picture_in(0), bad);
    EXPECT_EQ(sample_index(), 1);
}

TEST_F(enrollment, APictureIsReleasedWhenItIsReplacedAndWhenRemoveClearsTheBoxes) {
    start_enrollment();
    ASSERT_EQ(sdk.sample(3), S_OK);
    auto replaced = com_ptr<IPictureDisp>::from(picture_in(0));
    ASSERT_EQ(sdk.sample(0), S_OK);
    ASSERT_EQ(sdk.sample(0), S_OK);
    auto first = com_ptr<IPictureDisp>::from(picture_in(0));
    auto second = com_ptr<IPictureDisp>::from(picture_in(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(replaced.detach()->Release(), 0u) << "the box still holds the picture it replaced";
    ASSERT_EQ(control->Remove(), S_OK);
    EXPECT_EQ(first.detach()->Release(), 0u);
    EXPECT_EQ(second.detach()->Release(), 0u);
}

TEST_F(enrollment, AVerdictBeforeItsPictureSendsThePictureToTheNextBox) {
    start_enrollment();
    ASSERT_EQ(sdk.sample_quality(0), S_OK);
    ASSERT_EQ(sdk.sample_ready(), S_OK);
    EXPECT_EQ(pictures(), "0100");
}

struct stopped_case {
    const char* name;
    float per_pixel_x;
    float per_pixel_y;
    const wchar_t* fail_call;  // a call of the sample that fails, or null
    log_lines log;
};

class stopped_sample : public enrollment, public ::testing::WithParamInterface<stopped_case> {};

TEST_P(stopped_sample, AFailingStepStopsTheHandlerThereAndTheBoxKeepsItsPicture) {
    start_enrollment();
    ASSERT_EQ(sdk.sample(4), S_OK);
    IPictureDisp* const before = picture_in(0);
    ASSERT_TRUE(before);
    sdk.clear_log();

    override_twips_per_pixel(GetParam().per_pixel_x, GetParam().per_pixel_y);
    if (GetParam().fail_call) {
        ASSERT_EQ(sdk.fail_next(GetParam().fail_call, E_FAIL), S_OK);
    }
    EXPECT_EQ(sdk.sample_ready(), S_OK);  // the SDK never hears of the failure
    EXPECT_EQ(sdk.take_log(), GetParam().log);
    EXPECT_EQ(picture_in(0), before);
    EXPECT_EQ(pictures(), "1000");
    EXPECT_EQ(label(), L"Too noisy");
}

const float not_a_number = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    steps, stopped_sample,
    ::testing::Values(
        stopped_case{"zero_twips_per_pixel", 0, 0, nullptr, {orientation_line}},
        stopped_case{"zero_vertical_twips_per_pixel", 15, 0, nullptr, {orientation_line, L"PictureWidth VT_R4:121"}},
        stopped_case{"overflowing_quotient", 1e-38f, 15, nullptr, {orientation_line}},
        stopped_case{"not_a_number", not_a_number, 15, nullptr, {orientation_line}},
        stopped_case{"orientation_refused", 15, 15, L"PictureOrientation", {orientation_line}},
        stopped_case{"width_refused", 15, 15, L"PictureWidth", {orientation_line, L"PictureWidth VT_R4:121"}},
        stopped_case{"height_refused", 15, 15, L"PictureHeight",
                     {orientation_line, L"PictureWidth VT_R4:121", L"PictureHeight VT_R4:177"}},
        stopped_case{"picture_refused", 15, 15, L"Picture",
                     {orientation_line, L"PictureWidth VT_R4:121", L"PictureHeight VT_R4:177", L"Picture"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(enrollment, APictureThatIsNoPictureLeavesTheBoxAsItWas) {
    start_enrollment();
    ASSERT_EQ(sdk.sample(4), S_OK);
    IPictureDisp* const before = picture_in(0);

    unique_variant number = unique_variant::of_i4(7);
    unique_variant object = unique_variant::of_dispatch(make<fake_sample>(unique_variant()).detach());
    for (unique_variant* answer : {&number, &object}) {
        unique_variant copy;
        ASSERT_EQ(unique_variant::copy_of(answer->get(), copy), S_OK);
        auto sample = make<fake_sample>(std::move(copy));
        unique_variant argument = unique_variant::of_dispatch(com_ptr<IDispatch>::from(sample.get()).detach());
        ASSERT_EQ(sdk->Raise(5, argument.get()), S_OK);
        EXPECT_EQ(sample->calls, (std::vector<std::wstring>{L"PictureOrientation", L"PictureWidth", L"PictureHeight",
                                                             L"Picture"}));
        EXPECT_EQ(picture_in(0), before);
    }
}

TEST_F(enrollment, AnEmptyPictureReferenceEmptiesTheBox) {
    start_enrollment();
    ASSERT_EQ(sdk.sample(4), S_OK);
    ASSERT_EQ(pictures(), "1000");
    auto sample = make<fake_sample>(unique_variant::of_dispatch(nullptr));
    unique_variant argument = unique_variant::of_dispatch(com_ptr<IDispatch>::from(sample.get()).detach());
    ASSERT_EQ(sdk->Raise(5, argument.get()), S_OK);
    EXPECT_EQ(pictures(), "0000");
}

TEST_F(enrollment, AfterFourGoodSamplesFurtherSamplesFindNoBoxAndNoIndicator) {
    start_enrollment();
    for (int n = 0; n < 4; ++n) ASSERT_EQ(sdk.sample(0), S_OK);
    IPictureDisp* const last = picture_in(3);
    ASSERT_EQ(sdk.sample_quality(2), S_OK);
    ASSERT_EQ(label(), L"Too light");
    sdk.clear_log();

    ASSERT_EQ(sdk.sample_quality(0), S_OK);
    EXPECT_EQ(label(), L"Good Quality");
    EXPECT_EQ(indicators(), indicator_row(4, "green shown"));
    EXPECT_EQ(sample_index(), 4);

    ASSERT_EQ(sdk.sample_ready(), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{orientation_line});
    EXPECT_EQ(pictures(), "1111");
    EXPECT_EQ(picture_in(3), last);
}

TEST_F(enrollment, ANextEnrollmentStartsAtTheFirstBoxOnlyAfterRemove) {
    start_enrollment();
    for (int n = 0; n < 4; ++n) ASSERT_EQ(sdk.sample(0), S_OK);
    ASSERT_EQ(sdk.done(1), S_OK);

    // Without Remove the counter stays at 4: the new samples land nowhere.
    start_enrollment();
    EXPECT_EQ(indicators(), (indicator_row{"red shown", "red hidden", "red hidden", "red hidden"}));
    EXPECT_EQ(sample_index(), 4);
    ASSERT_EQ(sdk.sample(0), S_OK);
    EXPECT_EQ(indicators(), (indicator_row{"red shown", "red hidden", "red hidden", "red hidden"}));
    EXPECT_EQ(pictures(), "1111");

    ASSERT_EQ(control->Remove(), S_OK);
    start_enrollment();
    EXPECT_EQ(sample_index(), 0);
    EXPECT_EQ(indicators(), (indicator_row{"red shown", "red hidden", "red hidden", "red hidden"}));
    ASSERT_EQ(sdk.sample(0), S_OK);
    EXPECT_EQ(indicators(), (indicator_row{"green shown", "red shown", "red hidden", "red hidden"}));
    EXPECT_EQ(pictures(), "1000");
}

}  // namespace
}  // namespace tav::enroll
