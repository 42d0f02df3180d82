// Samples on both controls: a quality code that is bad or unknown changes at
// most the label, and the size the SDK's sample picture is asked for is the
// outer size of the box it goes into, in screen pixels, unrounded, at the
// resolutions a test sets and at the screen's own.
#include "tests/support/control_rows.h"
#include "tests/support/hosted_control.h"
#include "tests/support/quality_cases.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

namespace tav {
namespace {

using support::log_lines;
using support::reg_tav_row;
using support::ver_tav_row;

struct size_case {
    float per_pixel_x;
    float per_pixel_y;
    const wchar_t* width;
    const wchar_t* height;
};

// Each control's box is 1815 by 2655 twips (RegTav) or 1695 by 2655 (VerTav).
template <class Row>
struct sizes;

template <>
struct sizes<reg_tav_row> {
    static constexpr size_case cases[] = {
        {15, 15, L"121", L"177"}, {12, 12, L"151.25", L"221.25"}, {10, 10, L"181.5", L"265.5"}, {15, 12, L"121", L"221.25"}};
};

template <>
struct sizes<ver_tav_row> {
    static constexpr size_case cases[] = {{15, 15, L"113", L"177"}, {12, 12, L"141.25", L"221.25"}};
};

log_lines picture_asked(const wchar_t* width, const wchar_t* height) {
    return {L"PictureOrientation VT_I4:1", std::wstring(L"PictureWidth VT_R4:") + width,
            std::wstring(L"PictureHeight VT_R4:") + height, L"Picture"};
}

template <class Row>
class sampling : public support::hosted_control<Row> {
protected:
    // The first box holds a picture, the others none.
    static std::string first_box_only() {
        std::string held(Row::boxes, '0');
        held[0] = '1';
        return held;
    }
};

// After a good sample and the next sample's picture: which boxes hold one,
// and the box that holds the latest.
template <class Row>
struct after_good_sample;

template <>
struct after_good_sample<reg_tav_row> {
    static constexpr const char* pictures = "1100";
    static constexpr int latest = 1;
};

template <>
struct after_good_sample<ver_tav_row> {
    static constexpr const char* pictures = "1";
    static constexpr int latest = 0;
};

// Quality code N of the shared table, on a control.
template <class Row, std::size_t N>
struct graded {
    using row = Row;
    static constexpr const support::quality_case& code = support::quality_cases[N];
};

// Every code on RegTav, then every code on VerTav, as one list of types.
template <class... Cases>
struct pack {};
template <class Row, std::size_t... N>
pack<graded<Row, N>...> graded_by(std::index_sequence<N...>);
template <class Row>
using every_code_on = decltype(graded_by<Row>(std::make_index_sequence<std::size(support::quality_cases)>()));
template <class A, class B>
struct joined;
template <class... A, class... B>
struct joined<pack<A...>, pack<B...>> {
    using types = ::testing::Types<A..., B...>;
};
using every_code = joined<every_code_on<reg_tav_row>, every_code_on<ver_tav_row>>::types;

template <class Case>
class qualities : public sampling<typename Case::row> {};

struct code_names {
    template <class Case>
    static std::string GetName(int) {
        return std::string(Case::row::name) + "_" + support::quality_case_name(Case::code.code);
    }
};

TYPED_TEST_SUITE(qualities, every_code, code_names);

TYPED_TEST(qualities, ABadOrUnknownCodeChangesAtMostTheLabel) {
    using Row = typename TypeParam::row;
    using after = after_good_sample<Row>;
    const support::quality_case& c = TypeParam::code;
    auto& sdk = this->sdk;
    this->start();
    ASSERT_EQ(sdk.sample(0), S_OK);
    ASSERT_EQ(sdk.sample_ready(), S_OK);  // the next sample's picture
    const auto dots = this->indicators();
    IPictureDisp* const shown = this->surface().picture(L"picSample", this->face_index(after::latest)).picture();
    ASSERT_NE(shown, nullptr);

    ASSERT_EQ(sdk.sample_quality(c.code), S_OK);
    EXPECT_EQ(this->label(), c.message ? c.message : L"Good Quality");
    EXPECT_EQ(this->indicators(), dots);
    EXPECT_EQ(this->indicators()[0], "green shown");
    if constexpr (Row::counts_samples) {
        EXPECT_EQ(Row::sample_index(this->control.get()), 1);
    }
    EXPECT_EQ(this->pictures(), after::pictures);
    EXPECT_EQ(this->surface().picture(L"picSample", this->face_index(after::latest)).picture(), shown);
}

// Case N of a control's table of sizes.
template <class Row, int N>
struct sized {
    using row = Row;
    static constexpr const size_case& expected = sizes<Row>::cases[N];
};

template <class Case>
class sample_sizes : public sampling<typename Case::row> {};

struct size_names {
    template <class Case>
    static std::string GetName(int) {
        return std::string(Case::row::name) + "_" + std::to_string(static_cast<int>(Case::expected.per_pixel_x)) +
               "_by_" + std::to_string(static_cast<int>(Case::expected.per_pixel_y));
    }
};

using every_size = ::testing::Types<sized<reg_tav_row, 0>, sized<reg_tav_row, 1>, sized<reg_tav_row, 2>,
                                    sized<reg_tav_row, 3>, sized<ver_tav_row, 0>, sized<ver_tav_row, 1>>;
TYPED_TEST_SUITE(sample_sizes, every_size, size_names);

TYPED_TEST(sample_sizes, AreTheBoxsOuterSizeInScreenPixelsUnrounded) {
    const size_case& c = TypeParam::expected;
    override_twips_per_pixel(c.per_pixel_x, c.per_pixel_y);
    this->start();
    ASSERT_EQ(this->sdk.sample_ready(), S_OK);
    EXPECT_EQ(this->sdk.take_log(), picture_asked(c.width, c.height));
    EXPECT_EQ(this->pictures(), this->first_box_only());
}

template <class Row>
class sampling_at_screen_resolution : public sampling<Row> {};

TYPED_TEST_SUITE(sampling_at_screen_resolution, support::both_controls, support::control_names);

// Run once as it comes and once in a prefix set to 120 pixels per inch.
TYPED_TEST(sampling_at_screen_resolution, AtTheScreensOwnResolutionTheSampleIsSizedFromIt) {
    const int dpi = support::screen_pixels_per_inch();
    if (const char* expected = std::getenv("TAV_EXPECT_PIXELS_PER_INCH")) {
        ASSERT_EQ(dpi, std::atoi(expected));
    }
    // The table's first two cases are 96 and 120 pixels per inch.
    const auto& cases = sizes<TypeParam>::cases;
    const size_case* c = dpi == 96 ? &cases[0] : dpi == 120 ? &cases[1] : nullptr;
    if (!c) GTEST_SKIP() << "a screen of " << dpi << " pixels per inch";
    this->start();
    ASSERT_EQ(this->sdk.sample_ready(), S_OK);
    EXPECT_EQ(this->sdk.take_log(), picture_asked(c->width, c->height));
}

}  // namespace
}  // namespace tav
