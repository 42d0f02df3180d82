// Every SDK call the binding makes can fail: the failure and its error
// information reach the caller unchanged, once, and nothing of the failed
// call stays behind.
#include "fake_control.h"
#include "sdk/calls.h"
#include "simulator_session.h"

#include <olectl.h>

#include <functional>

namespace tav::test {
namespace {

class failing_call : public simulator_session {
protected:
    void SetUp() override {
        simulator_session::SetUp();
        add_reader(L"R1");
        ASSERT_EQ(sdk::create_reader_list(list), S_OK);
        com_ptr<IEnumVARIANT> readers;
        ASSERT_EQ(sdk::enumerate_readers(list.get(), readers), S_OK);
        ASSERT_EQ(sdk::next_reader(readers.get(), entry), S_OK);
        ASSERT_EQ(sdk::create_enrollment_op(op), S_OK);
        ASSERT_EQ(sdk::create_template(empty), S_OK);
        ASSERT_EQ(sdk::create_template(filled), S_OK);
        ASSERT_EQ(sdk::import_template(filled.get(), template_variant(1).get()), S_OK);
        ASSERT_EQ(sdk::create_matcher(matcher), S_OK);
        ASSERT_EQ(sim->Make(unique_bstr(L"SampleImage").get(), sample.put()), S_OK);
        control = make<fake_enrollment_control>();
        sim->ClearLog();
    }
    void TearDown() override {
        list.reset();
        entry.reset();
        op.reset();
        empty.reset();
        filled.reset();
        matcher.reset();
        sample.reset();
        control.reset();
        simulator_session::TearDown();
    }

    com_ptr<sdk::reader_list> list;
    com_ptr<sdk::reader_entry> entry;
    com_ptr<sdk::enrollment_op> op;
    com_ptr<sdk::sdk_template> empty, filled;
    com_ptr<sdk::matcher> matcher;
    com_ptr<IDispatch> sample;
    com_ptr<fake_enrollment_control> control;
};

TEST_F(failing_call, EachPreparedFailureReachesTheCallerOnceWithItsErrorInformation) {
    const unique_variant bytes = template_variant(1);
    struct call {
        const wchar_t* name;
        std::function<HRESULT()> run;
    };
    const call calls[] = {
        {L"CreateReaderList", [] { com_ptr<sdk::reader_list> p; return sdk::create_reader_list(p); }},
        {L"CreateEnrollmentOp", [] { com_ptr<sdk::enrollment_op> p; return sdk::create_enrollment_op(p); }},
        {L"CreateVerifyCaptureOp", [] { com_ptr<sdk::verify_capture_op> p; return sdk::create_verify_capture_op(p); }},
        {L"CreateTemplate", [] { com_ptr<sdk::sdk_template> p; return sdk::create_template(p); }},
        {L"CreateMatcher", [] { com_ptr<sdk::matcher> p; return sdk::create_matcher(p); }},
        {L"Enumerate", [&] { com_ptr<IEnumVARIANT> e; return sdk::enumerate_readers(list.get(), e); }},
        {L"Serial", [&] { unique_bstr s; return sdk::reader_serial(entry.get(), s); }},
        {L"Start", [&] { return sdk::start(op.get()); }},
        {L"Priority", [&] { return sdk::set_priority(op.get(), 2, nullptr); }},
        {L"Export", [&] { unique_variant v; return sdk::export_template(filled.get(), v); }},
        {L"Import", [&] { return sdk::import_template(empty.get(), bytes.get()); }},
        {L"SecurityLevel", [&] { return sdk::set_security_level(matcher.get(), 1.0); }},
        {L"Compare", [&] {
             VARIANT_BOOL verdict = 0;
             unique_variant score;
             return sdk::compare(matcher.get(), filled.get(), filled.get(), verdict, score);
         }},
        {L"PictureOrientation", [&] { return sdk::set_picture_orientation(sample.get(), 1); }},
        {L"PictureWidth", [&] { return sdk::set_picture_width(sample.get(), 121.0f); }},
        {L"PictureHeight", [&] { return sdk::set_picture_height(sample.get(), 177.0f); }},
        {L"Picture", [&] { com_ptr<IPictureDisp> p; return sdk::get_picture(sample.get(), p); }},
        {L"Advise", [&] {
             com_ptr<sdk::enrollment_op> another;
             TAV_RETURN_IF_FAILED(sdk::create_enrollment_op(another));
             return control->op.store(std::move(another));
         }},
    };
    const LONG before = live();
    HRESULT code = static_cast<HRESULT>(0x8004A001);
    for (const call& c : calls) {
        SCOPED_TRACE(::testing::Message() << std::string(c.name, c.name + lstrlenW(c.name)));
        fail_next(c.name, code);
        EXPECT_EQ(c.run(), code);
        EXPECT_EQ(support::error_info(), L"tavsim: Simulated failure of " + std::wstring(c.name));
        EXPECT_EQ(c.run(), S_OK) << "a prepared failure fails one call only";
        ++code;
    }
    EXPECT_EQ(live(), before + 1) << "only the operation the control now holds may stay";
}

TEST_F(failing_call, AFailedCreationLeavesTheCallersReferenceAsItWas) {
    com_ptr<sdk::enrollment_op> held = op.copy();
    fail_next(L"CreateEnrollmentOp", E_ACCESSDENIED);
    EXPECT_EQ(sdk::create_enrollment_op(held), E_ACCESSDENIED);
    EXPECT_EQ(held.get(), op.get());
}

TEST_F(failing_call, AFailedConnectionLeavesTheMemberEmptyAndReleasesTheObject) {
    com_ptr<sdk::enrollment_op> first;
    ASSERT_EQ(sdk::create_enrollment_op(first), S_OK);
    ASSERT_EQ(control->op.store(std::move(first)), S_OK);
    com_ptr<sdk::enrollment_op> second;
    ASSERT_EQ(sdk::create_enrollment_op(second), S_OK);
    const LONG before = live();
    fail_next(L"Advise", CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(control->op.store(std::move(second)), CONNECT_E_ADVISELIMIT);
    EXPECT_FALSE(control->op);
    EXPECT_EQ(live(), before - 2) << "both the old and the refused operation are released";
}

TEST_F(failing_call, AnObjectWithoutEventsCannotBeConnected) {
    sdk::event_member<sdk::sdk_template> member{sdk::diid_enrollment_events, nullptr};
    EXPECT_EQ(member.store(filled.copy()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(member);
    // Nor can an operation be connected for another operation's events.
    sdk::event_member<sdk::enrollment_op> wrong{sdk::diid_verify_capture_events, nullptr};
    EXPECT_EQ(wrong.store(op.copy()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(wrong);
}

}  // namespace
}  // namespace tav::test
