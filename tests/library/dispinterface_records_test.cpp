// The rewrite of a saved type library's dispinterface records, on a small
// library of its own: a dual interface, a class, and two dispinterfaces of
// two events and of one. Readers must see each dispinterface with only its
// own functions and nothing else changed; a file not laid out as the writer
// leaves it is refused and left as it was.
#include "tests/library/type_info_owners.h"
#include "tests/support/built_library.h"
#include "generators/typelib_writer/dispinterface_records.h"
#include "generators/typelib_writer/type_library_writer.h"

#include "framework/com_ptr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tav {
namespace {

namespace td = type_description;
using testing::func_desc;
using testing::names_of;
using testing::type_attr;

constexpr unsigned pointer_size = sizeof(void*);
constexpr SYSKIND own_syskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

constexpr td::parameter count_result[] = {{L"", VT_I4, true, td::out_retval}};
constexpr td::member probe_members[] = {
    {L"Start", 0x60020000, INVOKE_FUNC, {}},
    {L"Count", 0x60020001, INVOKE_FUNC, count_result},
};
constexpr td::parameter progress_parameters[] = {
    {L"percent", VT_I4, false, td::in},
    {L"note", VT_BSTR, true, td::in_out},
};
constexpr td::member probe_events[] = {
    {L"Started", 1, INVOKE_FUNC, {}},
    {L"Progress", 2, INVOKE_FUNC, progress_parameters},
};
constexpr td::member finish_events[] = {{L"Finished", 7, INVOKE_FUNC, {}}};

enum : int { probe_interface, probe_class, probe_events_index, finish_events_index, type_count };
constexpr td::type probe_types[] = {
    {L"_Probe", {0x0B1E5C01, 0x1111, 0x4A4A, {0x80, 0, 0, 0, 0, 0, 0, 1}}, td::type_kind::dual_interface, 1, 0,
     td::dual_flags, probe_members},
    {L"Probe", {0x0B1E5C02, 0x1111, 0x4A4A, {0x80, 0, 0, 0, 0, 0, 0, 2}}, td::type_kind::coclass, 1, 0,
     td::control_flags, {}, probe_interface, probe_events_index},
    {L"__Probe", {0x0B1E5C03, 0x1111, 0x4A4A, {0x80, 0, 0, 0, 0, 0, 0, 3}}, td::type_kind::dispinterface, 1, 0,
     td::event_flags, probe_events},
    {L"__Finish", {0x0B1E5C04, 0x1111, 0x4A4A, {0x80, 0, 0, 0, 0, 0, 0, 4}}, td::type_kind::dispinterface, 2, 1,
     td::event_flags, finish_events},
};
constexpr td::library probe_library = {
    L"probe", L"probe library", {0x0B1E5C00, 0x1111, 0x4A4A, {0x80, 0, 0, 0, 0, 0, 0, 0}}, 3, 2, 0, 0, probe_types,
};

const generators::dispinterface_record both_dispinterfaces[] = {{probe_events_index, 2}, {finish_events_index, 1}};

std::vector<char> bytes_of(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::wstring& path, const std::vector<char>& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string guid_text(const GUID& guid) {
    wchar_t text[39] = {};
    StringFromGUID2(guid, text, 39);
    return support::narrow(text);
}

std::string type_desc_text(const TYPEDESC& t) {
    return t.vt == VT_PTR ? "ptr to " + type_desc_text(*t.lptdesc) : std::to_string(t.vt);
}

// Everything a reader sees of one function, as text.
std::string function_text(ITypeInfo* info, UINT index) {
    func_desc f(info, index);
    if (!f) return "(no function)";
    std::ostringstream out;
    out << "id " << f->memid << " kind " << f->funckind << " invoke " << f->invkind << " call " << f->callconv
        << " slot " << f->oVft << " flags " << f->wFuncFlags << " optional " << f->cParamsOpt << " returns "
        << type_desc_text(f->elemdescFunc.tdesc) << " (";
    for (SHORT p = 0; p < f->cParams; ++p)
        out << type_desc_text(f->lprgelemdescParam[p].tdesc) << " flags " << f->lprgelemdescParam[p].paramdesc.wParamFlags
            << "; ";
    out << ") names";
    for (const std::wstring& n : names_of(info, f->memid)) out << ' ' << support::narrow(n);
    return out.str();
}

// Everything a reader sees of one type but its function count, as text;
// `own` is the index of its first own function.
std::string type_text(ITypeInfo* info, UINT own) {
    type_attr a(info);
    if (!a) return "(no attributes)";
    std::ostringstream out;
    out << guid_text(a->guid) << " kind " << a->typekind << " version " << a->wMajorVerNum << '.' << a->wMinorVerNum
        << " flags " << a->wTypeFlags << " table " << a->cbSizeVft << " instance " << a->cbSizeInstance
        << " alignment " << a->cbAlignment << " variables " << a->cVars << " implemented " << a->cImplTypes << '\n';
    unique_bstr name, doc;
    DWORD context = 0;
    info->GetDocumentation(MEMBERID_NIL, name.put(), doc.put(), &context, nullptr);
    out << support::narrow(name.view()) << " / " << support::narrow(doc.view()) << " / " << context << '\n';
    for (UINT i = 0; i < a->cImplTypes; ++i) {
        HREFTYPE ref = 0;
        INT flags = -1;
        com_ptr<ITypeInfo> implemented;
        info->GetImplTypeFlags(i, &flags);
        if (SUCCEEDED(info->GetRefTypeOfImplType(i, &ref))) info->GetRefTypeInfo(ref, implemented.put());
        std::string implemented_guid = "(none)";
        if (implemented) {
            type_attr ia(implemented.get());
            if (ia) implemented_guid = guid_text(ia->guid);
        }
        out << "implements " << implemented_guid << " flags " << flags << '\n';
    }
    for (UINT f = own; f < a->cFuncs; ++f) out << function_text(info, f) << '\n';
    return out.str();
}

class DispinterfaceRecords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        wchar_t folder[MAX_PATH];
        wchar_t file[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
        ASSERT_NE(GetTempFileNameW(folder, L"tlb", 0, file), 0u);
        path = file;
        ASSERT_NO_THROW(generators::save_type_library(probe_library, own_syskind, path));
        saved = bytes_of(path);
        ASSERT_FALSE(saved.empty());
    }
    void TearDown() override {
        DeleteFileW(path.c_str());
        CoUninitialize();
    }

    com_ptr<ITypeLib> load() const {
        com_ptr<ITypeLib> lib;
        EXPECT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.put()), S_OK);
        return lib;
    }
    static com_ptr<ITypeInfo> type(ITypeLib* lib, UINT index) {
        com_ptr<ITypeInfo> info;
        EXPECT_EQ(lib->GetTypeInfo(index, info.put()), S_OK);
        return info;
    }
    static UINT function_count(ITypeInfo* info) {
        type_attr a(info);
        return a ? a->cFuncs : 0;
    }

    std::wstring path;
    std::vector<char> saved;  // as ICreateTypeLib2 saved it
};

TEST_F(DispinterfaceRecords, SavedDispinterfacesCountIDispatchsSevenMethodsAsTheirOwn) {
    // What the rewrite is for: the writer API's own record.
    const auto lib = load();
    ASSERT_TRUE(lib);
    EXPECT_EQ(function_count(type(lib.get(), probe_events_index).get()), 7u + 2);
    EXPECT_EQ(function_count(type(lib.get(), finish_events_index).get()), 7u + 1);
}

TEST_F(DispinterfaceRecords, RewrittenDispinterfacesListOnlyTheirOwnFunctionsWithIDispatchsTable) {
    ASSERT_NO_THROW(generators::store_dispinterfaces_as_their_own(path, both_dispinterfaces, pointer_size));
    const auto lib = load();
    ASSERT_TRUE(lib);
    const struct {
        int index;
        std::vector<std::wstring> functions;
    } cases[] = {
        {probe_events_index, {L"Started", L"Progress"}},
        {finish_events_index, {L"Finished"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const auto info = type(lib.get(), c.index);
        type_attr a(info.get());
        ASSERT_TRUE(a);
        EXPECT_EQ(a->cFuncs, c.functions.size());
        EXPECT_EQ(a->cbSizeVft, 7 * pointer_size);
        for (UINT f = 0; f < c.functions.size(); ++f) {
            const auto names = names_of(info.get(), func_desc(info.get(), f)->memid);
            ASSERT_FALSE(names.empty());
            EXPECT_EQ(names[0], c.functions[f]);
        }
        FUNCDESC* beyond = nullptr;
        EXPECT_EQ(info->GetFuncDesc(static_cast<UINT>(c.functions.size()), &beyond), TYPE_E_ELEMENTNOTFOUND);
        for (const wchar_t* inherited : {L"QueryInterface", L"Invoke"}) {
            LPOLESTR n = const_cast<LPOLESTR>(inherited);
            MEMBERID id = 0;
            EXPECT_EQ(info->GetIDsOfNames(&n, 1, &id), DISP_E_UNKNOWNNAME) << support::narrow(inherited);
        }
    }
}

TEST_F(DispinterfaceRecords, EverythingElseReadersSeeStaysAsSaved) {
    std::string before_library, after_library;
    std::vector<std::string> before, after;
    const auto read = [&](std::string& library_text, std::vector<std::string>& types, bool rewritten) {
        const auto lib = load();
        ASSERT_TRUE(lib);
        TLIBATTR* attr = nullptr;
        ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
        library_text = guid_text(attr->guid) + " " + std::to_string(attr->wMajorVerNum) + "." +
                       std::to_string(attr->wMinorVerNum) + " " + std::to_string(attr->syskind) + " " +
                       std::to_string(attr->wLibFlags) + " " + std::to_string(attr->lcid);
        lib->ReleaseTLibAttr(attr);
        ASSERT_EQ(lib->GetTypeInfoCount(), static_cast<UINT>(type_count));
        for (int i = 0; i < type_count; ++i) {
            const auto info = type(lib.get(), i);
            const bool dispinterface = i == probe_events_index || i == finish_events_index;
            types.push_back(type_text(info.get(), dispinterface && !rewritten ? 7 : 0));
        }
        // A dual interface's vtable view too.
        HREFTYPE ref = 0;
        com_ptr<ITypeInfo> vtable;
        const auto dual = type(lib.get(), probe_interface);
        ASSERT_EQ(dual->GetRefTypeOfImplType(-1, &ref), S_OK);
        ASSERT_EQ(dual->GetRefTypeInfo(ref, vtable.put()), S_OK);
        types.push_back(type_text(vtable.get(), 0));
    };
    read(before_library, before, false);
    ASSERT_NO_THROW(generators::store_dispinterfaces_as_their_own(path, both_dispinterfaces, pointer_size));
    read(after_library, after, true);

    EXPECT_EQ(after_library, before_library);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "type " << i;

    // Only the two stored values of each dispinterface's record change.
    const auto rewritten = bytes_of(path);
    ASSERT_EQ(rewritten.size(), saved.size());
    size_t changed = 0;
    for (size_t i = 0; i < saved.size(); ++i) changed += rewritten[i] != saved[i];
    EXPECT_GT(changed, 0u);
    EXPECT_LE(changed, std::size(both_dispinterfaces) * (2 + 4));  // a 16-bit size, a 32-bit reference
}

TEST_F(DispinterfaceRecords, FilesNotLaidOutAsTheWriterLeavesThemAreRefusedAndLeftAsTheyWere) {
    const std::vector<char> patched_once = [&] {
        generators::store_dispinterfaces_as_their_own(path, both_dispinterfaces, pointer_size);
        return bytes_of(path);
    }();
    const std::vector<char> not_a_library(512, '\0');
    const std::vector<char> cut_short(saved.begin(), saved.begin() + 0x60);
    const unsigned other_pointer_size = pointer_size == 8 ? 4 : 8;
    const struct {
        const char* what;
        const std::vector<char>& file;
        std::vector<generators::dispinterface_record> records;
        unsigned pointer_size;
    } cases[] = {
        {"the dual interface", saved, {{probe_interface, 2}}, pointer_size},
        {"the class", saved, {{probe_class, 0}}, pointer_size},
        {"a type beyond the last", saved, {{type_count, 1}}, pointer_size},
        {"a wrong own function count", saved, {{probe_events_index, 1}}, pointer_size},
        {"the other system's pointers", saved, {{finish_events_index, 1}}, other_pointer_size},
        {"a good record before a bad one", saved, {{probe_events_index, 2}, {probe_class, 0}}, pointer_size},
        {"a second rewrite", patched_once, {{probe_events_index, 2}}, pointer_size},
        {"no type library", not_a_library, {{0, 1}}, pointer_size},
        {"a file cut short", cut_short, {{probe_events_index, 2}}, pointer_size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.file);
        EXPECT_THROW(generators::store_dispinterfaces_as_their_own(path, c.records, c.pointer_size), generators::write_error);
        EXPECT_EQ(bytes_of(path), c.file);
    }
}

TEST_F(DispinterfaceRecords, AMissingFileIsRefused) {
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_THROW(generators::store_dispinterfaces_as_their_own(path, both_dispinterfaces, pointer_size), generators::write_error);
    EXPECT_FALSE(support::file_exists(path));
}

}  // namespace
}  // namespace tav
