// The simulated SDK's own behaviour: templates that identify a finger, a
// matcher whose score falls as the security level rises, sample pictures of
// exactly the size asked for, and AutoPlay on the message loop.
#include "fake_control.h"
#include "sdk/calls.h"
#include "simulator/controller_interface.h"
#include "simulator_session.h"
#include "tests/support/late_call.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace tav::test {
namespace {

using lines = std::vector<std::wstring>;

class simulated : public simulator_session {
protected:
    com_ptr<sdk::sdk_template> filled(LONG finger) {
        com_ptr<sdk::sdk_template> t;
        EXPECT_EQ(sdk::create_template(t), S_OK);
        EXPECT_EQ(sdk::import_template(t.get(), template_variant(finger).get()), S_OK);
        return t;
    }
    HRESULT compare(sdk::sdk_template* a, sdk::sdk_template* b, double level, VARIANT_BOOL& verdict, double& score) {
        com_ptr<sdk::matcher> matcher;
        TAV_RETURN_IF_FAILED(sdk::create_matcher(matcher));
        TAV_RETURN_IF_FAILED(sdk::set_security_level(matcher.get(), level));
        unique_variant answer;
        TAV_RETURN_IF_FAILED(sdk::compare(matcher.get(), a, b, verdict, answer));
        score = V_VT(&answer.get()) == VT_R8 ? V_R8(&answer.get()) : std::numeric_limits<double>::quiet_NaN();
        return S_OK;
    }
};

TEST_F(simulated, TemplatesIdentifyTheirFingerInAFewHundredBytes) {
    std::set<std::wstring> seen;
    for (LONG finger : {0, 1, 2, 7, 9, 123456}) {
        const std::wstring hex = template_hex(finger);
        EXPECT_GE(hex.size(), 2u * 300) << finger;
        EXPECT_LT(hex.size(), 2u * 450) << finger;
        EXPECT_EQ(hex.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
        EXPECT_TRUE(seen.insert(hex).second) << "two fingers with one template";
        EXPECT_EQ(template_hex(finger), hex) << "a finger's template never changes";
    }
}

TEST_F(simulated, ImportRefusesBytesThatAreNoTemplate) {
    std::vector<BYTE> good = bytes_of_hex(template_hex(4));
    std::vector<BYTE> flipped = good;
    flipped[good.size() / 2] ^= 0x01;
    std::vector<BYTE> truncated(good.begin(), good.end() - 1);
    std::vector<BYTE> longer = good;
    longer.push_back(0);
    struct refused {
        const char* what;
        std::vector<BYTE> bytes;
    };
    const refused cases[] = {
        {"no bytes", {}},           {"one byte changed", flipped}, {"one byte short", truncated},
        {"one byte more", longer},  {"text", {'h', 'e', 'l', 'l', 'o'}},
    };
    com_ptr<sdk::sdk_template> t;
    ASSERT_EQ(sdk::create_template(t), S_OK);
    for (const refused& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sdk::import_template(t.get(), bytes_variant(c.bytes).get()), sim::e_not_a_template);
        EXPECT_EQ(error_description(), L"The bytes are not a fingerprint template");
    }
    unique_variant text;
    V_VT(text.put()) = VT_BSTR;
    V_BSTR(text.addr()) = SysAllocString(L"0102");
    EXPECT_EQ(sdk::import_template(t.get(), text.get()), DISP_E_TYPEMISMATCH);
    unique_variant exported;
    EXPECT_EQ(sdk::export_template(t.get(), exported), sim::e_empty_template) << "a refused import fills nothing";
}

TEST_F(simulated, TheSameFingerMatchesWithAScoreThatFallsAsTheLevelRises) {
    auto a = filled(5);
    auto b = filled(5);
    auto other = filled(6);
    double previous = std::numeric_limits<double>::infinity();
    for (double level : {-10.0, -1.0, 0.0, 1.0, 2.5, 5.0, 8.0, 12.0}) {
        SCOPED_TRACE(level);
        VARIANT_BOOL verdict = 0;
        double score = 0;
        ASSERT_EQ(compare(a.get(), b.get(), level, verdict, score), S_OK);
        EXPECT_EQ(verdict, VARIANT_TRUE);
        EXPECT_LT(score, previous);
        EXPECT_GT(score, 0.0);
        previous = score;
        double other_score = 0;
        ASSERT_EQ(compare(a.get(), other.get(), level, verdict, other_score), S_OK);
        EXPECT_EQ(verdict, VARIANT_FALSE);
        EXPECT_LT(other_score, score);
    }
}

TEST_F(simulated, CompareAnswersMissingOrEmptyTemplatesWithAnError) {
    auto a = filled(1);
    com_ptr<sdk::sdk_template> never_filled;
    ASSERT_EQ(sdk::create_template(never_filled), S_OK);
    VARIANT_BOOL verdict = 0;
    double score = 0;
    EXPECT_EQ(compare(a.get(), nullptr, 5, verdict, score), sim::e_no_captured_template);
    EXPECT_EQ(compare(a.get(), never_filled.get(), 5, verdict, score), sim::e_empty_template);
    EXPECT_EQ(compare(never_filled.get(), a.get(), 5, verdict, score), sim::e_empty_template);
    EXPECT_EQ(compare(nullptr, a.get(), 5, verdict, score), E_POINTER);
}

TEST_F(simulated, APreparedCompareResultAnswersOnceThenTheMatcherDecidesAgain) {
    auto a = filled(2);
    auto b = filled(3);
    ASSERT_EQ(sim->SetCompareResult(-1, unique_variant::of_i4(7).get()), S_OK);
    com_ptr<sdk::matcher> matcher;
    ASSERT_EQ(sdk::create_matcher(matcher), S_OK);
    VARIANT_BOOL verdict = 0;
    unique_variant score;
    ASSERT_EQ(sdk::compare(matcher.get(), a.get(), b.get(), verdict, score), S_OK);
    EXPECT_EQ(verdict, VARIANT_TRUE);
    EXPECT_EQ(score.type(), VT_I4);
    ASSERT_EQ(sdk::compare(matcher.get(), a.get(), b.get(), verdict, score), S_OK);
    EXPECT_EQ(verdict, VARIANT_FALSE);
    EXPECT_EQ(score.type(), VT_R8);
}

// The SDK promises the import call only through the template interface; a
// template answers for the interface that declares it only on request.
TEST_F(simulated, TemplatesAnswerForTheImportInterfaceOnlyWhileTheControllerAsksThemTo) {
    com_ptr<IDispatch> late;
    ASSERT_EQ(sim->QueryInterface(IID_IDispatch, late.put_void()), S_OK);
    const struct {
        const char* setting;  // in this order, each starting where the last one left
        std::function<HRESULT()> apply;
        HRESULT answer;
    } cases[] = {
        {"nothing asked", [] { return S_OK; }, E_NOINTERFACE},
        {"asked", [&] { return sim->TemplatesAnswerImportQuery(VARIANT_TRUE); }, S_OK},
        {"told not to", [&] { return sim->TemplatesAnswerImportQuery(VARIANT_FALSE); }, E_NOINTERFACE},
        {"asked by name",
         [&] {
             VARIANT yes;
             V_VT(&yes) = VT_BOOL;
             V_BOOL(&yes) = VARIANT_TRUE;
             return support::late_call(late.get(), L"TemplatesAnswerImportQuery", {yes}).hr;
         },
         S_OK},
        {"reset after being asked", [&] { return sim->Reset(); }, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_EQ(c.apply(), S_OK);
        com_ptr<sdk::sdk_template> t;
        ASSERT_EQ(sdk::create_template(t), S_OK);
        sim->ClearLog();
        com_ptr<sdk::template_import> importer;
        EXPECT_EQ(t.query(importer), c.answer);
        EXPECT_EQ(static_cast<bool>(importer), c.answer == S_OK);
        if (importer) {
            com_ptr<IUnknown> a, b;
            ASSERT_EQ(importer.query(a), S_OK);
            ASSERT_EQ(t.query(b), S_OK);
            EXPECT_EQ(a.get(), b.get()) << "another object answered";
        }
        EXPECT_EQ(take_log(), lines{L"QueryImportInterface"});
    }
}

// The picture of a sample as its pixels' brightness, row by row.
struct pixels {
    int width = 0, height = 0;
    std::vector<int> grey;
    int at(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

pixels read_picture(IPictureDisp* picture) {
    pixels out;
    com_ptr<IPicture> p;
    com_ptr<IPictureDisp>::from(picture).query(p);
    OLE_HANDLE handle = 0;
    p->get_Handle(&handle);
    const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<ULONG_PTR>(handle));
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    out.width = info.bmWidth;
    out.height = info.bmHeight;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = out.width;
    format.bmiHeader.biHeight = -out.height;  // top-down rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> bits(static_cast<size_t>(out.width) * out.height);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, out.height, bits.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (DWORD bgr : bits) out.grey.push_back(static_cast<int>(((bgr & 0xFF) + ((bgr >> 8) & 0xFF) + ((bgr >> 16) & 0xFF)) / 3));
    return out;
}

class sample_picture : public simulated {
protected:
    pixels draw(LONG orientation, float width, float height) {
        com_ptr<IDispatch> sample;
        EXPECT_EQ(sim->Make(unique_bstr(L"SampleImage").get(), sample.put()), S_OK);
        EXPECT_EQ(sdk::set_picture_orientation(sample.get(), orientation), S_OK);
        EXPECT_EQ(sdk::set_picture_width(sample.get(), width), S_OK);
        EXPECT_EQ(sdk::set_picture_height(sample.get(), height), S_OK);
        com_ptr<IPictureDisp> picture;
        EXPECT_EQ(sdk::get_picture(sample.get(), picture), S_OK);
        return picture ? read_picture(picture.get()) : pixels{};
    }
};

TEST_F(sample_picture, HasExactlyTheRequestedSizeRoundedToWholePixels) {
    struct size {
        float width, height;
        int pixels_wide, pixels_high;
    };
    for (const size s : {size{121, 177, 121, 177}, size{113, 177, 113, 177}, size{151.25f, 221.25f, 151, 221},
                         size{141.25f, 221.25f, 141, 221}, size{0.5f, 1.49f, 1, 1}, size{99.5f, 100.6f, 100, 101}}) {
        SCOPED_TRACE(::testing::Message() << s.width << " x " << s.height);
        const pixels p = draw(1, s.width, s.height);
        EXPECT_EQ(p.width, s.pixels_wide);
        EXPECT_EQ(p.height, s.pixels_high);
    }
}

TEST_F(sample_picture, IsAFingertipAtTheTopWhenUpright) {
    const pixels up = draw(1, 121, 177);
    const pixels down = draw(2, 121, 177);
    const int background = up.at(0, 0);
    EXPECT_GT(background, 200) << "a light pad";
    EXPECT_EQ(up.at(60, 0), background) << "above the fingertip";
    EXPECT_EQ(up.at(0, 176), background) << "beside the finger";
    int dark = 0;
    for (int y = 100; y < 177; ++y) dark += up.at(60, y) < 128;
    EXPECT_GT(dark, 10) << "ridges across the finger";
    EXPECT_EQ(down.at(60, 176), background) << "upside down, the tip is at the bottom";
    EXPECT_NE(down.at(60, 0), background);
}

TEST_F(sample_picture, RefusesSizesOutsideOneToFourThousandPixels) {
    com_ptr<IDispatch> sample;
    ASSERT_EQ(sim->Make(unique_bstr(L"SampleImage").get(), sample.put()), S_OK);
    for (float bad : {0.0f, 0.49f, -1.0f, 4097.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(sdk::set_picture_width(sample.get(), bad), E_INVALIDARG);
        EXPECT_EQ(sdk::set_picture_height(sample.get(), bad), E_INVALIDARG);
    }
}

class autoplay : public simulated {
protected:
    void SetUp() override {
        simulated::SetUp();
        ASSERT_EQ(sim->AutoPlayPause(0), S_OK);
    }
    void TearDown() override {
        control.reset();
        simulated::TearDown();
    }
    void play(std::wstring_view script) { ASSERT_EQ(sim->AutoPlay(unique_bstr(script).get()), S_OK); }
    void create_and_run() {
        com_ptr<sdk::enrollment_op> op;
        ASSERT_EQ(sdk::create_enrollment_op(op), S_OK);
        ASSERT_EQ(control->op.store(std::move(op)), S_OK);
        ASSERT_EQ(sdk::start(control->op.get()), S_OK);
    }
    com_ptr<fake_enrollment_control> control = make<fake_enrollment_control>();
};

TEST_F(autoplay, DeliversTheScriptOnTheMessageLoopAfterTheStart) {
    play(L"q3 q0  sample done:7 error:12");
    create_and_run();
    EXPECT_EQ(control->heard, lines{}) << "nothing before the message loop runs";
    ASSERT_TRUE(pump_until_played());
    EXPECT_EQ(control->heard, (lines{L"SampleReady", L"SampleQuality 3", L"SampleReady", L"SampleQuality 0",
                                     L"SampleReady", L"Done " + template_hex(7), L"Error 12"}));
}

TEST_F(autoplay, PausesBetweenEvents) {
    ASSERT_EQ(sim->AutoPlayPause(60), S_OK);
    play(L"q1 q2");
    create_and_run();
    const DWORD start = GetTickCount();
    ASSERT_TRUE(pump_until_played());
    EXPECT_GE(GetTickCount() - start, 4u * 60 - 30) << "four events, a pause before each";
    EXPECT_EQ(control->heard.size(), 4u);
}

TEST_F(autoplay, StopsWhenItsOperationIsReleased) {
    play(L"q0 q0 q0 done:1");
    create_and_run();
    control->inside_handler = [&] {
        control->op.clear();  // the control removes the operation at the first event
        return S_OK;
    };
    ASSERT_TRUE(pump_until_played());
    EXPECT_EQ(control->heard, lines{L"SampleReady"});
}

TEST_F(autoplay, StartsOverWhenTheOperationIsStartedAgainAndStopsWhenTurnedOff) {
    play(L"q4 done:2");
    create_and_run();
    ASSERT_EQ(sdk::start(control->op.get()), S_OK);
    ASSERT_TRUE(pump_until_played());
    EXPECT_EQ(control->heard, (lines{L"SampleReady", L"SampleQuality 4", L"Done " + template_hex(2)}));

    control->heard.clear();
    ASSERT_EQ(sdk::start(control->op.get()), S_OK);
    play(L"");
    VARIANT_BOOL playing = VARIANT_TRUE;
    ASSERT_EQ(sim->get_Playing(&playing), S_OK);
    EXPECT_EQ(playing, VARIANT_FALSE);
    ASSERT_EQ(sdk::start(control->op.get()), S_OK);
    ASSERT_TRUE(pump_until_played());
    EXPECT_EQ(control->heard, lines{});
}

TEST_F(autoplay, RefusesScriptsItCannotRead) {
    for (const wchar_t* script : {L"q", L"qx", L"done", L"done:", L"done:seven", L"error:1.5", L"hello", L"q3,q0"}) {
        SCOPED_TRACE(::testing::Message() << std::string(script, script + lstrlenW(script)));
        EXPECT_EQ(sim->AutoPlay(unique_bstr(script).get()), E_INVALIDARG);
    }
}

TEST_F(simulated, TargetPicksTheNthOperationOrTheNewestStillAlive) {
    auto first = make<fake_enrollment_control>();
    auto second = make<fake_verification_control>();
    com_ptr<sdk::enrollment_op> a;
    com_ptr<sdk::verify_capture_op> b;
    ASSERT_EQ(sdk::create_enrollment_op(a), S_OK);
    ASSERT_EQ(sdk::create_verify_capture_op(b), S_OK);
    ASSERT_EQ(first->op.store(std::move(a)), S_OK);
    ASSERT_EQ(second->op.store(std::move(b)), S_OK);
    LONG count = 0;
    ASSERT_EQ(sim->get_OperationCount(&count), S_OK);
    const LONG n = count;  // the numbers of the two operations are n - 1 and n

    ASSERT_EQ(sim->RaiseSampleQuality(1), S_OK);
    ASSERT_EQ(sim->Target(n - 1), S_OK);
    ASSERT_EQ(sim->RaiseSampleQuality(2), S_OK);
    EXPECT_EQ(first->heard, lines{L"SampleQuality 2"});
    EXPECT_EQ(second->heard, lines{L"SampleQuality 1"});

    second->op.clear();
    ASSERT_EQ(sim->Target(n), S_OK);
    EXPECT_EQ(sim->RaiseSampleQuality(3), sim::e_no_operation);
    ASSERT_EQ(sim->Target(0), S_OK);
    ASSERT_EQ(sim->RaiseSampleQuality(4), S_OK);
    EXPECT_EQ(first->heard, (lines{L"SampleQuality 2", L"SampleQuality 4"}));
}

TEST_F(simulated, ControllerRefusesWhatItDoesNotKnow) {
    EXPECT_EQ(sim->FailNext(unique_bstr(L"Launch").get(), E_FAIL), E_INVALIDARG);
    EXPECT_EQ(sim->FailNext(unique_bstr(L"Start").get(), S_OK), E_INVALIDARG);
    EXPECT_EQ(sim->RaiseDone(-3), E_INVALIDARG);
    EXPECT_EQ(sim->RaiseDone(1), sim::e_no_operation);
    com_ptr<IDispatch> none;
    EXPECT_EQ(sim->Make(unique_bstr(L"Reader").get(), none.put()), E_INVALIDARG);
    EXPECT_EQ(sim->AutoPlayPause(-1), E_INVALIDARG);
    unique_bstr hex;
    EXPECT_EQ(sim->TemplateHex(-1, hex.put()), E_INVALIDARG);
}

}  // namespace
}  // namespace tav::test
