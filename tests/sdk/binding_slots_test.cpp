// The SDK's calls sit at fixed byte offsets of 32-bit function tables (slot =
// offset / 4, the same slots in the 64-bit build). These tests call the
// simulated objects through raw function tables at those slots, independent
// of the binding's declarations, and check what arrived through the log.
#include "sdk/calls.h"
#include "sdk/identifiers.h"
#include "sdk/interfaces.h"
#include "simulator_session.h"

#include <functional>

namespace tav::test {
namespace {

using lines = std::vector<std::wstring>;

// The function at byte offset `offset` of a 32-bit table.
template <class Function>
Function at_offset(void* object, int offset) {
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Function>(table[offset / 4]);
}

class sdk_slot : public simulator_session {};

TEST_F(sdk_slot, ReaderEntrySerialGetterIsAtOffset40) {
    add_reader(L"S-1");
    com_ptr<sdk::reader_list> list;
    ASSERT_EQ(sdk::create_reader_list(list), S_OK);
    com_ptr<IEnumVARIANT> readers;
    ASSERT_EQ(sdk::enumerate_readers(list.get(), readers), S_OK);
    com_ptr<sdk::reader_entry> entry;
    ASSERT_EQ(sdk::next_reader(readers.get(), entry), S_OK);
    sim->ClearLog();

    unique_bstr serial;
    using getter = HRESULT(STDMETHODCALLTYPE*)(void*, BSTR*);
    ASSERT_EQ(at_offset<getter>(entry.get(), 40)(entry.get(), serial.put()), S_OK);
    EXPECT_EQ(serial.view(), L"S-1");
    EXPECT_EQ(take_log(), lines{L"Serial"});
}

TEST_F(sdk_slot, BothOperationsCarryStartAt36AndPriorityAt44) {
    using start_call = HRESULT(STDMETHODCALLTYPE*)(void*, VARIANT, LONG*);
    using priority_call = HRESULT(STDMETHODCALLTYPE*)(void*, LONG, LONG, LONG*);
    const CLSID* classes[] = {&sdk::clsid_enrollment_op, &sdk::clsid_verify_capture_op};
    const IID* interfaces[] = {&__uuidof(sdk::enrollment_op), &__uuidof(sdk::verify_capture_op)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        com_ptr<IUnknown> op;
        ASSERT_EQ(CoCreateInstance(*classes[i], nullptr, CLSCTX_INPROC_SERVER, *interfaces[i], op.put_void()), S_OK);
        com_ptr<sdk::operation_base> base;
        ASSERT_EQ(op.query(base), S_OK);  // the operations' entries, by their own identifier
        sim->ClearLog();
        unique_variant left_out = unique_variant::missing();
        LONG result = -1;
        ASSERT_EQ(at_offset<start_call>(op.get(), 36)(op.get(), left_out.get(), &result), S_OK);
        ASSERT_EQ(at_offset<priority_call>(op.get(), 44)(op.get(), 3, 0x1234, &result), S_OK);
        ASSERT_EQ(at_offset<start_call>(base.get(), 36)(base.get(), left_out.get(), &result), S_OK);
        EXPECT_EQ(take_log(), (lines{L"Start VT_ERROR:0x80020004", L"Priority 3 hwnd:0x1234", L"Start VT_ERROR:0x80020004"}));
    }
}

TEST_F(sdk_slot, TheImportCallIsAt48OfItsInterfaceWhichTheTemplateInterfaceCarries) {
    com_ptr<sdk::sdk_template> t;
    ASSERT_EQ(sdk::create_template(t), S_OK);
    sim->ClearLog();
    using import_call = HRESULT(STDMETHODCALLTYPE*)(void*, VARIANT, LONG*);
    const unique_variant bytes = template_variant(2);
    LONG result = -1;
    ASSERT_EQ(at_offset<import_call>(t.get(), 48)(t.get(), bytes.get(), &result), S_OK);
    // The same entry through the interface that declares it, where the object answers for it.
    ASSERT_EQ(sim->TemplatesAnswerImportQuery(VARIANT_TRUE), S_OK);
    com_ptr<sdk::template_import> importer;
    ASSERT_EQ(t.query(importer), S_OK);
    ASSERT_EQ(at_offset<import_call>(importer.get(), 48)(importer.get(), bytes.get(), &result), S_OK);
    const std::wstring line = L"Import VT_ARRAY|VT_UI1:" + std::to_wstring(template_hex(2).size() / 2);
    EXPECT_EQ(take_log(), (lines{line, L"QueryImportInterface", line}));
}

TEST_F(sdk_slot, MatcherComparesAt32AndTakesTheSecurityLevelAt48) {
    com_ptr<sdk::matcher> matcher;
    ASSERT_EQ(sdk::create_matcher(matcher), S_OK);
    com_ptr<sdk::sdk_template> a, b;
    ASSERT_EQ(sdk::create_template(a), S_OK);
    ASSERT_EQ(sdk::create_template(b), S_OK);
    ASSERT_EQ(sdk::import_template(a.get(), template_variant(4).get()), S_OK);
    ASSERT_EQ(sdk::import_template(b.get(), template_variant(4).get()), S_OK);
    sim->ClearLog();

    using level_call = HRESULT(STDMETHODCALLTYPE*)(void*, VARIANT);
    using compare_call = HRESULT(STDMETHODCALLTYPE*)(void*, void*, void*, VARIANT_BOOL*, VARIANT*, VARIANT*, LONG*,
                                                     LONG*, LONG*);
    ASSERT_EQ(at_offset<level_call>(matcher.get(), 48)(matcher.get(), unique_variant::of_r8(2.5).get()), S_OK);
    VARIANT_BOOL verdict = 0;
    unique_variant score, detail;
    LONG zero1 = 0, zero2 = 0, result = -1;
    ASSERT_EQ(at_offset<compare_call>(matcher.get(), 32)(matcher.get(), a.get(), b.get(), &verdict, score.put(),
                                                         detail.put(), &zero1, &zero2, &result),
              S_OK);
    EXPECT_EQ(verdict, VARIANT_TRUE);
    EXPECT_EQ(take_log(), (lines{L"SecurityLevel VT_R8:2.5", L"Compare finger:4 finger:4 0 0"}));
}

TEST_F(sdk_slot, UnusedSlotsAnswerNotImplemented) {
    com_ptr<sdk::matcher> matcher;
    ASSERT_EQ(sdk::create_matcher(matcher), S_OK);
    using nothing = HRESULT(STDMETHODCALLTYPE*)(void*);
    for (int offset : {28, 36, 40, 44}) EXPECT_EQ(at_offset<nothing>(matcher.get(), offset)(matcher.get()), E_NOTIMPL);
}

}  // namespace
}  // namespace tav::test
