// Each call of the SDK binding against the simulated SDK, checked through the
// simulator's call log: which call, which arguments, which VARIANT types.
#include "framework/error.h"
#include "sdk/calls.h"
#include "simulator/controller_interface.h"
#include "simulator_session.h"
#include "framework/implements.h"  // make
#include "host_support/untyped_dispatch.h"

#include <functional>
#include <string>

namespace tav::test {
namespace {

using lines = std::vector<std::wstring>;

class binding_call : public simulator_session {};

TEST_F(binding_call, MakesEachClassByIdentifierThroughItsDefaultInterface) {
    struct made {
        const wchar_t* log;
        std::function<HRESULT(com_ptr<IUnknown>&)> create;
    };
    auto as_unknown = [](auto& typed, com_ptr<IUnknown>& out) { return typed.query(out); };
    const made cases[] = {
        {L"CreateReaderList", [&](com_ptr<IUnknown>& out) { com_ptr<sdk::reader_list> p; TAV_RETURN_IF_FAILED(sdk::create_reader_list(p)); return as_unknown(p, out); }},
        {L"CreateEnrollmentOp", [&](com_ptr<IUnknown>& out) { com_ptr<sdk::enrollment_op> p; TAV_RETURN_IF_FAILED(sdk::create_enrollment_op(p)); return as_unknown(p, out); }},
        {L"CreateVerifyCaptureOp", [&](com_ptr<IUnknown>& out) { com_ptr<sdk::verify_capture_op> p; TAV_RETURN_IF_FAILED(sdk::create_verify_capture_op(p)); return as_unknown(p, out); }},
        {L"CreateTemplate", [&](com_ptr<IUnknown>& out) { com_ptr<sdk::sdk_template> p; TAV_RETURN_IF_FAILED(sdk::create_template(p)); return as_unknown(p, out); }},
        {L"CreateMatcher", [&](com_ptr<IUnknown>& out) { com_ptr<sdk::matcher> p; TAV_RETURN_IF_FAILED(sdk::create_matcher(p)); return as_unknown(p, out); }},
    };
    for (const made& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.log);
        com_ptr<IUnknown> object;
        ASSERT_EQ(c.create(object), S_OK);
        EXPECT_TRUE(object);
        EXPECT_EQ(live(), 1);
        EXPECT_EQ(take_log(), lines{c.log});
    }
}

TEST_F(binding_call, EnumeratesTheReadersInOrderAsReaderEntries) {
    for (const wchar_t* serial : {L"{6F2C1D80-0D3A-4D5E-9A51-2C9B7D41E0AA}", L"R2", L""}) add_reader(serial);
    com_ptr<sdk::reader_list> list;
    ASSERT_EQ(sdk::create_reader_list(list), S_OK);
    com_ptr<IEnumVARIANT> readers;
    ASSERT_EQ(sdk::enumerate_readers(list.get(), readers), S_OK);
    std::vector<std::wstring> serials;
    com_ptr<sdk::reader_entry> entry;
    while (sdk::next_reader(readers.get(), entry) == S_OK) {
        unique_bstr serial;
        ASSERT_EQ(sdk::reader_serial(entry.get(), serial), S_OK);
        serials.emplace_back(serial.view());
    }
    EXPECT_FALSE(entry);
    EXPECT_EQ(serials, (lines{L"{6F2C1D80-0D3A-4D5E-9A51-2C9B7D41E0AA}", L"R2", L""}));
    EXPECT_EQ(take_log(), (lines{L"CreateReaderList", L"Enumerate", L"Serial", L"Serial", L"Serial"}));
}

TEST_F(binding_call, AnEmptyReaderListEndsAtOnce) {
    com_ptr<sdk::reader_list> list;
    ASSERT_EQ(sdk::create_reader_list(list), S_OK);
    com_ptr<IEnumVARIANT> readers;
    ASSERT_EQ(sdk::enumerate_readers(list.get(), readers), S_OK);
    com_ptr<sdk::reader_entry> entry;
    EXPECT_EQ(sdk::next_reader(readers.get(), entry), S_FALSE);
    EXPECT_FALSE(entry);
}

TEST_F(binding_call, StartLeavesItsOptionalArgumentOut) {
    com_ptr<sdk::enrollment_op> op;
    ASSERT_EQ(sdk::create_enrollment_op(op), S_OK);
    sim->ClearLog();
    EXPECT_EQ(sdk::start(op.get()), S_OK);
    EXPECT_EQ(take_log(), lines{L"Start VT_ERROR:0x80020004"});
}

TEST_F(binding_call, PriorityPassesTheNumberAndTheWindowHandle) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    com_ptr<sdk::verify_capture_op> op;
    ASSERT_EQ(sdk::create_verify_capture_op(op), S_OK);
    sim->ClearLog();
    for (LONG priority : {1, 2, 3}) EXPECT_EQ(sdk::set_priority(op.get(), priority, window), S_OK);
    const std::wstring handle = sim::hwnd_in_log(window);
    EXPECT_EQ(take_log(), (lines{L"Priority 1 " + handle, L"Priority 2 " + handle, L"Priority 3 " + handle}));
    DestroyWindow(window);
}

TEST_F(binding_call, ExportHandsAnEmptyVariantByReferenceAndGetsTheBytesBack) {
    com_ptr<sdk::sdk_template> made;
    ASSERT_EQ(sdk::create_template(made), S_OK);
    const unique_variant bytes = template_variant(7);
    ASSERT_EQ(sdk::import_template(made.get(), bytes.get()), S_OK);
    unique_variant exported = unique_variant::of_i4(99);  // whatever it held goes first
    ASSERT_EQ(sdk::export_template(made.get(), exported), S_OK);
    EXPECT_EQ(hex_of_variant(exported.get()), template_hex(7));
    const std::wstring count = std::to_wstring(template_hex(7).size() / 2);
    EXPECT_EQ(take_log(), (lines{L"CreateTemplate", L"Import VT_ARRAY|VT_UI1:" + count,
                                 L"Export VT_BYREF|VT_VARIANT:VT_EMPTY"}));
}

TEST_F(binding_call, ImportsThroughTheTemplateInterfaceWithoutAskingForTheOneThatDeclaresTheCall) {
    for (VARIANT_BOOL answers : {VARIANT_FALSE, VARIANT_TRUE}) {
        SCOPED_TRACE(::testing::Message() << "templates answer for it: " << (answers ? "yes" : "no"));
        ASSERT_EQ(sim->TemplatesAnswerImportQuery(answers), S_OK);
        com_ptr<sdk::sdk_template> made;
        ASSERT_EQ(sdk::create_template(made), S_OK);
        sim->ClearLog();
        ASSERT_EQ(sdk::import_template(made.get(), template_variant(6).get()), S_OK) << error_description();
        EXPECT_EQ(take_log(), lines{L"Import VT_ARRAY|VT_UI1:" + std::to_wstring(template_hex(6).size() / 2)});
        unique_variant exported;
        ASSERT_EQ(sdk::export_template(made.get(), exported), S_OK);
        EXPECT_EQ(hex_of_variant(exported.get()), template_hex(6));
    }
}

TEST_F(binding_call, SecurityLevelTravelsAsR8Unchanged) {
    com_ptr<sdk::matcher> matcher;
    ASSERT_EQ(sdk::create_matcher(matcher), S_OK);
    sim->ClearLog();
    for (double level : {-3.5, 0.0, 7.25, 1e6}) EXPECT_EQ(sdk::set_security_level(matcher.get(), level), S_OK);
    EXPECT_EQ(take_log(), (lines{L"SecurityLevel VT_R8:-3.5", L"SecurityLevel VT_R8:0", L"SecurityLevel VT_R8:7.25",
                                 L"SecurityLevel VT_R8:1000000"}));
}

class comparing : public binding_call {
protected:
    void SetUp() override {
        binding_call::SetUp();
        ASSERT_EQ(sdk::create_matcher(matcher), S_OK);
        reference = filled(3);
        sim->ClearLog();
    }
    void TearDown() override {
        matcher.reset();
        reference.reset();
        binding_call::TearDown();
    }
    com_ptr<sdk::sdk_template> filled(LONG finger) {
        com_ptr<sdk::sdk_template> t;
        EXPECT_EQ(sdk::create_template(t), S_OK);
        EXPECT_EQ(sdk::import_template(t.get(), template_variant(finger).get()), S_OK);
        return t;
    }
    com_ptr<sdk::matcher> matcher;
    com_ptr<sdk::sdk_template> reference;
};

TEST_F(comparing, SendsReferenceThenCapturedAndTwoZerosByReference) {
    auto captured = filled(5);
    sim->ClearLog();
    VARIANT_BOOL verdict = 7;
    unique_variant score;
    ASSERT_EQ(sdk::compare(matcher.get(), reference.get(), captured.get(), verdict, score), S_OK);
    EXPECT_EQ(verdict, VARIANT_FALSE);
    EXPECT_EQ(score.type(), VT_R8);
    EXPECT_EQ(take_log(), lines{L"Compare finger:3 finger:5 0 0"});
}

TEST_F(comparing, WithoutACapturedTemplateFailsAndKeepsTheScore) {
    VARIANT_BOOL verdict = VARIANT_TRUE;
    unique_variant score = unique_variant::of_r8(42.0);
    EXPECT_EQ(sdk::compare(matcher.get(), reference.get(), nullptr, verdict, score), sim::e_no_captured_template);
    EXPECT_EQ(error_description(), L"There is no captured template to compare");
    EXPECT_EQ(verdict, VARIANT_TRUE);
    EXPECT_EQ(V_R8(&score.get()), 42.0);
    EXPECT_EQ(take_log(), lines{L"Compare finger:3 null 0 0"});
}

TEST_F(comparing, HandsThePreparedScoreVariantOverAsItIs) {
    struct answer {
        SHORT verdict;
        unique_variant score;
    };
    answer answers[3] = {{-1, unique_variant::of_i4(7)}, {0, unique_variant()}, {1, {}}};
    V_VT(answers[2].score.put()) = VT_BSTR;
    V_BSTR(answers[2].score.addr()) = SysAllocString(L"no number");
    auto captured = filled(3);
    for (answer& a : answers) {
        ASSERT_EQ(sim->SetCompareResult(a.verdict, a.score.get()), S_OK);
        VARIANT_BOOL verdict = 0;
        unique_variant score;
        ASSERT_EQ(sdk::compare(matcher.get(), reference.get(), captured.get(), verdict, score), S_OK);
        EXPECT_EQ(verdict, a.verdict);
        EXPECT_EQ(score.type(), a.score.type());
        EXPECT_EQ(VarCmp(score.addr(), a.score.addr(), LOCALE_USER_DEFAULT, 0), static_cast<HRESULT>(VARCMP_EQ));
    }
}

TEST_F(binding_call, SamplePropertiesAreSetByNameThenThePictureRead) {
    com_ptr<IDispatch> sample;
    ASSERT_EQ(sim->Make(unique_bstr(L"SampleImage").get(), sample.put()), S_OK);
    ASSERT_EQ(sdk::set_picture_orientation(sample.get(), 1), S_OK);
    ASSERT_EQ(sdk::set_picture_width(sample.get(), 151.25f), S_OK);
    ASSERT_EQ(sdk::set_picture_height(sample.get(), 221.25f), S_OK);
    com_ptr<IPictureDisp> picture;
    ASSERT_EQ(sdk::get_picture(sample.get(), picture), S_OK);
    EXPECT_EQ(take_log(), (lines{L"PictureOrientation VT_I4:1", L"PictureWidth VT_R4:151.25",
                                 L"PictureHeight VT_R4:221.25", L"Picture"}));
    com_ptr<IPicture> bitmap;
    ASSERT_EQ(picture.query(bitmap), S_OK);
    OLE_HANDLE handle = 0;
    ASSERT_EQ(bitmap->get_Handle(&handle), S_OK);
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(handle)), sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 151);
    EXPECT_EQ(info.bmHeight, 221);
}

// Answers "Picture" with whatever the test puts there.
struct picture_answer final : host::untyped_dispatch<picture_answer> {
    unique_variant value;
    static std::span<const host::dispatch_name> names() noexcept {
        static constexpr host::dispatch_name table[] = {{L"Picture", 1}};
        return table;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) noexcept override {
        return VariantCopy(result, value.addr());
    }
};

TEST_F(binding_call, APictureThatIsNoPictureObjectIsATypeMismatch) {
    auto sample = make<picture_answer>();
    const auto mismatch = code_of(error_kind::type_mismatch);
    struct answer {
        const char* what;
        unique_variant value;
        HRESULT expected;
        bool gives_picture;
    };
    answer answers[] = {
        {"a number", unique_variant::of_i4(5), mismatch, false},
        {"an object without IPictureDisp", unique_variant::of_dispatch(make<picture_answer>().detach()), mismatch, false},
        {"an empty reference", unique_variant::of_dispatch(nullptr), S_OK, false},
        {"nothing", unique_variant(), mismatch, false},
    };
    for (answer& a : answers) {
        SCOPED_TRACE(a.what);
        sample->value = std::move(a.value);
        com_ptr<IPictureDisp> picture;
        EXPECT_EQ(sdk::get_picture(sample.get(), picture), a.expected);
        EXPECT_EQ(static_cast<bool>(picture), a.gives_picture);
    }
}

TEST_F(binding_call, EmptyObjectsFailAsNotSetAndCallNothing) {
    VARIANT_BOOL verdict = 0;
    unique_variant value;
    unique_bstr serial;
    com_ptr<IEnumVARIANT> readers;
    com_ptr<sdk::reader_entry> entry;
    com_ptr<IPictureDisp> picture;
    const std::function<HRESULT()> calls[] = {
        [&] { return sdk::enumerate_readers(nullptr, readers); },
        [&] { return sdk::next_reader(nullptr, entry); },
        [&] { return sdk::reader_serial(nullptr, serial); },
        [&] { return sdk::start(nullptr); },
        [&] { return sdk::set_priority(nullptr, 1, nullptr); },
        [&] { return sdk::export_template(nullptr, value); },
        [&] { return sdk::import_template(nullptr, value.get()); },
        [&] { return sdk::set_security_level(nullptr, 1.0); },
        [&] { return sdk::compare(nullptr, nullptr, nullptr, verdict, value); },
        [&] { return sdk::set_picture_orientation(nullptr, 1); },
        [&] { return sdk::set_picture_width(nullptr, 1.0f); },
        [&] { return sdk::set_picture_height(nullptr, 1.0f); },
        [&] { return sdk::get_picture(nullptr, picture); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i](), code_of(error_kind::object_not_set));
        EXPECT_EQ(error_description(), text_of(error_kind::object_not_set));
    }
    EXPECT_EQ(take_log(), lines{});
}

}  // namespace
}  // namespace tav::test
