// GetDeviceSerial on both controls: one entry per attached reader, in the
// SDK's order, joined by "|"; a new reader list at every call; failures that
// leave no text.
#include "common/reader_enumeration.h"
#include "enroll/reg_tav.h"
#include "framework/bstr.h"
#include "tests/support/control_session.h"
#include "tests/support/late_call.h"
#include "verify/ver_tav.h"

#include <tavlayer.h>

#include <ostream>
#include <tuple>

namespace tav::enroll {
namespace {

using support::log_lines;

const std::wstring advise_line = L"Advise {11662593-21FE-11D3-A7FE-0040339F1317}";
const std::wstring unadvise_line = L"Unadvise {11662593-21FE-11D3-A7FE-0040339F1317}";

// A control as GetDeviceSerial meets it: made, asked through its vtable, emptied.
struct control_kind {
    const char* name;
    com_ptr<IDispatch> (*make)();
    HRESULT (*device_serial)(IDispatch*, BSTR*);
    HRESULT (*remove)(IDispatch*);
};

template <class Dual>
Dual* as(IDispatch* control) {
    return static_cast<Dual*>(control);  // made as Dual, see make_as
}

template <class Dual, HRESULT (*maker)(REFIID, void**) noexcept>
com_ptr<IDispatch> make_as() {
    com_ptr<Dual> made;
    maker(__uuidof(Dual), made.put_void());
    return com_ptr<IDispatch>::attach(made.detach());
}

const control_kind regtav{"RegTav", &make_as<_RegTav, create_reg_tav>,
                          [](IDispatch* c, BSTR* out) { return as<_RegTav>(c)->GetDeviceSerial(out); },
                          [](IDispatch* c) { return as<_RegTav>(c)->Remove(); }};
const control_kind vertav{"VerTav", &make_as<_VerTav, verify::create_ver_tav>,
                          [](IDispatch* c, BSTR* out) { return as<_VerTav>(c)->GetDeviceSerial(out); },
                          [](IDispatch* c) { return as<_VerTav>(c)->Remove(); }};

class reader_list : public support::control_session {
protected:
    void make(const control_kind& kind) {
        kind_ = &kind;
        control = kind.make();
        ASSERT_TRUE(control);
    }
    void TearDown() override {
        control.reset();
        control_session::TearDown();
    }
    HRESULT device_serial(BSTR* out) const { return kind_->device_serial(control.get(), out); }
    HRESULT remove() const { return kind_->remove(control.get()); }

    com_ptr<IDispatch> control;

private:
    const control_kind* kind_ = nullptr;
};

struct readers_case {
    const char* name;
    std::vector<std::wstring> serials;
    std::wstring expected;
};

class device_serials : public reader_list,
                       public ::testing::WithParamInterface<std::tuple<const control_kind*, readers_case>> {};

TEST_P(device_serials, JoinTheEntriesOfTheAttachedReaders) {
    const auto& [kind, c] = GetParam();
    make(*kind);
    for (const auto& serial : c.serials) ASSERT_EQ(sdk.add_reader(serial), S_OK);
    unique_bstr serials;
    ASSERT_EQ(device_serial(serials.put()), S_OK);
    EXPECT_EQ(serials.view(), c.expected);
    ASSERT_TRUE(serials.get()) << "an empty text is still a string";

    // The same through IDispatch, as a script host asks.
    const auto r = support::late_call(control.get(), L"GetDeviceSerial");
    ASSERT_EQ(r.hr, S_OK) << r.description;
    ASSERT_EQ(r.value.type(), VT_BSTR);
    EXPECT_EQ(unique_bstr::view_of(V_BSTR(&r.value.get())), c.expected);
}

const std::wstring guid_a = L"6F1D3B0C-8A52-4E77-9B61-2C0D4E5F6A7B";
const std::wstring guid_b = L"0B7E2A91-53C4-4D08-A6F2-91E3C5D7B8A0";
const std::wstring long_serial = L"S0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef";  // 44 characters

INSTANTIATE_TEST_SUITE_P(
    readers, device_serials,
    ::testing::Combine(
        ::testing::Values(&regtav, &vertav),
        ::testing::Values(
            readers_case{"none", {}, L""},
            readers_case{"one_guid_in_braces", {L"{" + guid_a + L"}"}, guid_a},
            readers_case{"two_guids", {L"{" + guid_a + L"}", L"{" + guid_b + L"}"}, guid_a + L"|" + guid_b},
            readers_case{"first_character_dropped_without_braces", {L"ABC123"}, L"BC123"},
            readers_case{"at_most_36_characters", {long_serial}, long_serial.substr(1, 36)},
            readers_case{"exactly_37_characters", {long_serial.substr(0, 37)}, long_serial.substr(1, 36)},
            readers_case{"short_first_reader_adds_no_separator", {L"x", L"yB"}, L"B"},
            readers_case{"empty_first_reader_adds_no_separator", {L"", L"yB"}, L"B"},
            readers_case{"empty_entry_between_two", {L"xA", L"y", L"zC"}, L"A||C"},
            readers_case{"empty_entry_last", {L"xA", L""}, L"A|"},
            readers_case{"only_empty_entries", {L"x", L"y"}, L""})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param).name;
    });

class each_control : public reader_list, public ::testing::WithParamInterface<const control_kind*> {};

TEST_P(each_control, MakesANewListAtEveryCallAndReleasesThePreviousOne) {
    make(*GetParam());
    ASSERT_EQ(sdk.add_reader(L"xA"), S_OK);
    ASSERT_EQ(sdk.add_reader(L"yB"), S_OK);
    unique_bstr serials;
    ASSERT_EQ(device_serial(serials.put()), S_OK);
    EXPECT_EQ(sdk.take_log(), (log_lines{L"CreateReaderList", advise_line, L"Enumerate", L"Serial", L"Serial"}));
    EXPECT_EQ(sdk.live_objects(), 1);  // the list stays in myDevices

    ASSERT_EQ(device_serial(serials.put()), S_OK);
    EXPECT_EQ(serials.view(), L"A|B");
    EXPECT_EQ(sdk.take_log(),
              (log_lines{L"CreateReaderList", unadvise_line, advise_line, L"Enumerate", L"Serial", L"Serial"}));
    EXPECT_EQ(sdk.live_objects(), 1);

    // Remove leaves the list alone; releasing the control releases it.
    ASSERT_EQ(remove(), S_OK);
    EXPECT_EQ(sdk.live_objects(), 1);
    sdk.clear_log();
    control.reset();
    EXPECT_EQ(sdk.take_log(), log_lines{unadvise_line});
    EXPECT_EQ(sdk.live_objects(), 0);
}

TEST_P(each_control, RefusesNoPlaceForTheResult) {
    make(*GetParam());
    EXPECT_EQ(device_serial(nullptr), E_POINTER);
    EXPECT_EQ(sdk.take_log(), log_lines{});
}

INSTANTIATE_TEST_SUITE_P(controls, each_control, ::testing::Values(&regtav, &vertav),
                         [](const auto& info) { return std::string(info.param->name); });

struct failing_case {
    const char* name;
    const wchar_t* call;
    log_lines log;     // of the failing call
    LONG live_after;  // simulated objects: the list kept in myDevices, if any
};

class failing_device_serials
    : public reader_list,
      public ::testing::WithParamInterface<std::tuple<const control_kind*, failing_case>> {};

TEST_P(failing_device_serials, EndWithTheStepsErrorAndNoText) {
    const auto& [kind, c] = GetParam();
    make(*kind);
    ASSERT_EQ(sdk.add_reader(L"xA"), S_OK);
    ASSERT_EQ(sdk.add_reader(L"yB"), S_OK);
    unique_bstr serials;
    ASSERT_EQ(device_serial(serials.put()), S_OK);
    sdk.clear_log();

    const HRESULT refused = static_cast<HRESULT>(0x80040399);
    ASSERT_EQ(sdk.fail_next(c.call, refused), S_OK);
    const unique_bstr stale(L"stale");  // an out-parameter's old value is overwritten, never freed
    BSTR text = stale.get();
    EXPECT_EQ(device_serial(&text), refused);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(support::error_info(), std::wstring(L"tavsim: Simulated failure of ") + c.call);
    EXPECT_EQ(sdk.take_log(), c.log);
    EXPECT_EQ(sdk.live_objects(), c.live_after);

    // The next call starts afresh.
    ASSERT_EQ(device_serial(serials.put()), S_OK);
    EXPECT_EQ(serials.view(), L"A|B");
}

INSTANTIATE_TEST_SUITE_P(
    steps, failing_device_serials,
    ::testing::Combine(
        ::testing::Values(&regtav, &vertav),
        ::testing::Values(
            failing_case{"making_the_list", L"CreateReaderList", {L"CreateReaderList"}, 1},
            failing_case{"connecting_to_the_list", L"Advise", {L"CreateReaderList", unadvise_line, advise_line}, 0},
            failing_case{"enumerating", L"Enumerate",
                         {L"CreateReaderList", unadvise_line, advise_line, L"Enumerate"}, 1},
            failing_case{"reading_a_serial", L"Serial",
                         {L"CreateReaderList", unadvise_line, advise_line, L"Enumerate", L"Serial"}, 1})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param).name;
    });

TEST(reader_entries, TakeTheSerialFromItsSecondCharacterForAtMost36) {
    const struct {
        std::wstring_view serial;
        std::wstring_view entry;
    } cases[] = {
        {L"", L""},
        {L"A", L""},
        {L"AB", L"B"},
        {L"{12345678-1234-1234-1234-123456789ABC}", L"12345678-1234-1234-1234-123456789ABC"},
        {L"{12345678-1234-1234-1234-123456789ABC}tail", L"12345678-1234-1234-1234-123456789ABC"},
    };
    for (const auto& c : cases) EXPECT_EQ(serial_entry(c.serial), c.entry) << std::wstring(c.serial);
}

}  // namespace
}  // namespace tav::enroll
