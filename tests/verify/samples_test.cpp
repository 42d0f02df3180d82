// Sample feedback on the verification control: quality messages on the one
// label, the one indicator turned green by a good sample and kept green, and
// each picture replacing the last in the one box. The size it is asked for,
// and a bad or unknown quality code, are in tests/controls/samples_test.cpp.
#include "tests/verify/verification_fixture.h"
#include "common/sample_feedback.h"

#include <cfloat>
#include <climits>

namespace tav::verify {
namespace {

using support::log_lines;

TEST_F(verification, AGoodSampleTurnsTheIndicatorGreenAndItStaysGreen) {
    start_capture();
    EXPECT_EQ(label(), L"Label1");
    ASSERT_EQ(sdk.sample(4), S_OK);
    EXPECT_EQ(label(), L"Too noisy");
    EXPECT_EQ(indicator(), "red shown");
    ASSERT_EQ(sdk.sample(0), S_OK);
    EXPECT_EQ(label(), L"Good Quality");
    EXPECT_EQ(indicator(), "green shown");
    ASSERT_EQ(sdk.sample(0), S_OK);
    EXPECT_EQ(indicator(), "green shown");
    ASSERT_EQ(sdk.sample(3), S_OK);
    EXPECT_EQ(label(), L"Too dark");
    EXPECT_EQ(indicator(), "green shown");
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(verification, EachSampleReplacesThePictureInTheOneBox) {
    start_capture();
    ASSERT_EQ(sdk.sample_ready(), S_OK);
    IPictureDisp* const first = picture();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(sdk.sample_ready(), S_OK);
    EXPECT_NE(picture(), nullptr);
    EXPECT_NE(picture(), first);
}

TEST_F(verification, AScreenWithoutTwipsStopsTheSampleAfterItsOrientation) {
    start_capture();
    ASSERT_EQ(sdk.sample_ready(), S_OK);
    IPictureDisp* const shown = picture();
    sdk.clear_log();
    override_twips_per_pixel(0, 0);
    ASSERT_EQ(sdk.sample_ready(), S_OK);
    EXPECT_EQ(sdk.take_log(), log_lines{L"PictureOrientation VT_I4:1"});
    EXPECT_EQ(picture(), shown);
}

TEST_F(verification, APictureTheSdkCannotGiveLeavesTheBoxAsItWas) {
    start_capture();
    ASSERT_EQ(sdk.sample_ready(), S_OK);
    IPictureDisp* const shown = picture();
    ASSERT_EQ(sdk.fail_next(L"Picture", E_OUTOFMEMORY), S_OK);
    ASSERT_EQ(sdk.sample(0), S_OK);
    EXPECT_EQ(picture(), shown);
    EXPECT_EQ(indicator(), "green shown");  // the verdict is a step of its own
}

// The size step's arithmetic: an unrounded quotient, or the error a VB host
// knows (11 for a zero factor, 6 for a quotient no float holds) and the
// previous value left in place.
TEST(SamplePixels, DividesUnroundedOrFailsWithTheFloatingPointErrorLeavingThePixels) {
    constexpr HRESULT division_by_zero = static_cast<HRESULT>(0x800A000B);
    const struct {
        float twips, per_pixel;
        HRESULT hr;
        float pixels;  // what the out-parameter holds afterwards, from -1
    } cases[] = {
        {1815, 12, S_OK, 151.25f},
        {1815, 15, S_OK, 121.0f},
        {0, 12, S_OK, 0.0f},
        {1815, 0, division_by_zero, -1},
        {-1815, 0, division_by_zero, -1},
        {0, 0, overflow, -1},  // an invalid operation
        {FLT_MAX, 0.5f, overflow, -1},
    };
    for (const auto& c : cases) {
        float pixels = -1;
        EXPECT_EQ(sample_pixels(c.twips, c.per_pixel, pixels), c.hr) << c.twips << " / " << c.per_pixel;
        EXPECT_EQ(pixels, c.pixels) << c.twips << " / " << c.per_pixel;
    }
}

}  // namespace
}  // namespace tav::verify
