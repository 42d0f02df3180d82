// The rows an installer package authors: what the registration table and the
// built type library turn into, and the entries no package row can carry
// faithfully, which must stop the build rather than install something else.
#include "tests/support/built_library.h"

#include "framework/com_ptr.h"
#include "framework/type_library_keys.h"
#include "library/library_description.h"
#include "generators/package_rows/wix_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tav {
namespace {

const std::vector<std::wstring> references = {L"[#Ocx]", L"[DIR]"};

std::string rows_of(const std::vector<registry_entry>& entries) {
    return generators::wix_registry_rows(entries, references, L"Row");
}

std::optional<std::wstring> refusal_of(const std::vector<registry_entry>& entries) {
    try {
        rows_of(entries);
    } catch (const generators::row_error& e) {
        return e.message;
    }
    return std::nullopt;
}

const registry_entry* find(const std::vector<registry_entry>& entries, std::wstring_view key, std::wstring_view name) {
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [&](const registry_entry& e) { return e.key == key && e.name == name; });
    return at == entries.end() ? nullptr : &*at;
}

std::wstring value_at(const std::vector<registry_entry>& entries, std::wstring_view key, std::wstring_view name = L"") {
    const registry_entry* entry = find(entries, key, name);
    if (!entry) return L"<missing " + std::wstring(key) + L">";
    return entry->value ? *entry->value : L"<no value>";
}

TEST(PackageRows, EachEntryBecomesOneRowOfTheClassRegistryInTheInstallsScope) {
    const std::string rows = rows_of({
        {L"CLSID\\{1}\\InprocServer32", L"", L"[#Ocx]"},
        {L"CLSID\\{1}\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {L"CLSID\\{1}\\Control", L"", std::nullopt},
        {L"T\\HELPDIR", L"", L"[DIR]"},
    });
    EXPECT_NE(rows.find("<RegistryValue Id=\"Row1\" Root=\"HKMU\" Key=\"Software\\Classes\\CLSID\\{1}\\InprocServer32\" "
                        "Type=\"string\" Value=\"[#Ocx]\"/>"),
              std::string::npos)
        << rows;
    EXPECT_NE(rows.find("Id=\"Row2\" Root=\"HKMU\" Key=\"Software\\Classes\\CLSID\\{1}\\InprocServer32\" "
                        "Name=\"ThreadingModel\" Type=\"string\" Value=\"Apartment\"/>"),
              std::string::npos)
        << rows;
    // A key with no value of its own: made on install, removed with the component.
    EXPECT_NE(rows.find("Id=\"Row3\" Root=\"HKMU\" Key=\"Software\\Classes\\CLSID\\{1}\\Control\" Name=\"*\""),
              std::string::npos)
        << rows;
    EXPECT_NE(rows.find("Value=\"[DIR]\""), std::string::npos) << rows;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4 + 4) << rows;  // prolog, comment, two tags
}

TEST(PackageRows, XmlSpecialCharactersAreEscaped) {
    const std::string rows = rows_of({{L"A&B", L"x<y", L"\"q\" > p"}});
    EXPECT_NE(rows.find("Key=\"Software\\Classes\\A&amp;B\" Name=\"x&lt;y\" Type=\"string\" Value=\"&quot;q&quot; &gt; p\""),
              std::string::npos)
        << rows;
}

struct refused_case {
    const char* what;
    std::vector<registry_entry> entries;
    const wchar_t* reason;
};

TEST(PackageRows, EntriesAPackageCannotCarryAreRefusedWithTheirName) {
    const refused_case cases[] = {
        {"empty value", {{L"K", L"", L""}}, L"empty value"},
        {"number", {{L"K", L"", L"#5"}}, L"starting with #"},
        {"unknown reference", {{L"K", L"", L"[#Other]"}}, L"brackets"},
        {"stray bracket", {{L"K", L"", L"C:\\a]b"}}, L"brackets"},
        {"reference and stray bracket", {{L"K", L"", L"[#Ocx]["}}, L"brackets"},
        {"key action +", {{L"K", L"+", L"v"}}, L"key action"},
        {"key action -", {{L"K", L"-", L"v"}}, L"key action"},
        {"key action *", {{L"K", L"*", L"v"}}, L"key action"},
        {"no key", {{L"", L"", L"v"}}, L"no key name"},
        {"leading backslash", {{L"\\K", L"", L"v"}}, L"no key name"},
        {"trailing backslash", {{L"K\\", L"", L"v"}}, L"no key name"},
        {"key too long", {{std::wstring(240, L'k'), L"", L"v"}}, L"longer"},
        {"name without value", {{L"K", L"N", std::nullopt}}, L"gives it none"},
        {"twice", {{L"K", L"N", L"1"}, {L"k", L"n", L"2"}}, L"twice"},
        {"key twice", {{L"K", L"", std::nullopt}, {L"k", L"", std::nullopt}}, L"twice"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = refusal_of(c.entries);
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(c.reason), std::wstring::npos) << *refusal;
        EXPECT_NE(refusal->find(c.entries.back().key), std::wstring::npos) << *refusal;
    }
}

TEST(PackageRows, AKeyThatJustFitsAndAKeyWithADefaultValueAndAValueAreAccepted) {
    // 255 characters with the Software\Classes\ prefix is the Key column's limit.
    const std::wstring fits(255 - 17, L'k');
    EXPECT_FALSE(refusal_of({{fits, L"", L"v"}}));
    EXPECT_TRUE(refusal_of({{fits + L"k", L"", L"v"}}));
    EXPECT_FALSE(refusal_of({{L"K", L"", std::nullopt}, {L"K", L"", L"v"}, {L"K", L"N", L"v"}}));
}

TEST(PackageRows, TheControlsEntriesCarryTheRegistrationTable) {
    const server_registration& server = library::registration();
    ASSERT_EQ(server.controls.size(), 2u);
    struct expected {
        const wchar_t* clsid;
        const wchar_t* prog_id;
        const wchar_t* bitmap;
    };
    const expected controls[] = {
        {L"{26552831-4D05-4ED3-B9F4-5D28FD32A0FD}", L"tavlayer.RegTav", L"30001"},
        {L"{B4BE6D2B-581F-4845-AB27-7CA3849F7DED}", L"tavlayer.VerTav", L"30000"},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const expected& e = controls[i];
        SCOPED_TRACE(support::narrow(e.prog_id));
        const auto entries = control_entries(server, *server.controls[i], L"[#Ocx]");
        const std::wstring clsid = std::wstring(L"CLSID\\") + e.clsid;
        EXPECT_EQ(value_at(entries, clsid), e.prog_id);
        EXPECT_EQ(value_at(entries, clsid + L"\\ProgID"), e.prog_id);
        EXPECT_EQ(value_at(entries, clsid + L"\\Control"), L"<no value>");
        EXPECT_EQ(value_at(entries, clsid + L"\\MiscStatus"), L"131473");
        EXPECT_EQ(value_at(entries, clsid + L"\\MiscStatus\\1"), L"131473");
        EXPECT_EQ(value_at(entries, clsid + L"\\ToolboxBitmap32"), std::wstring(L"[#Ocx], ") + e.bitmap);
        EXPECT_EQ(value_at(entries, clsid + L"\\InprocServer32"), L"[#Ocx]");
        EXPECT_EQ(value_at(entries, clsid + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
        EXPECT_EQ(value_at(entries, clsid + L"\\TypeLib"), L"{C22B258F-27E2-4A79-AA9D-D13F44A29AF3}");
        EXPECT_EQ(value_at(entries, std::wstring(e.prog_id) + L"\\CLSID"), e.clsid);
        EXPECT_FALSE(refusal_of(entries));
    }
}

TEST(PackageRows, TheTypeLibraryEntriesCarryTheBuiltLibrarysIdentity) {
    com_ptr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(support::built_library_path().c_str(), REGKIND_NONE, library.put()), S_OK);
    const auto entries = type_library_entries(library.get(), L"[#Ocx]", L"[DIR]").all();

    // Version 10.0 and the neutral locale, in hexadecimal as the keys are named.
    const std::wstring key = L"TypeLib\\{C22B258F-27E2-4A79-AA9D-D13F44A29AF3}\\a.0";
    EXPECT_EQ(value_at(entries, key), L"tavlayer");
    EXPECT_EQ(value_at(entries, key + (sizeof(void*) == 8 ? L"\\0\\win64" : L"\\0\\win32")), L"[#Ocx]");
    EXPECT_EQ(value_at(entries, key + L"\\HELPDIR"), L"[DIR]");
    EXPECT_TRUE(find(entries, key + L"\\FLAGS", L""));

    struct expected {
        const wchar_t* iid;
        const wchar_t* name;
        const wchar_t* proxy;
    };
    const expected interfaces[] = {
        {L"{3E56705B-6F07-4EF1-871F-609E5C0CF9F0}", L"_RegTav", L"{00020424-0000-0000-C000-000000000046}"},
        {L"{4D3E0655-7BBE-4159-AA08-BC3A1C2F41E9}", L"_VerTav", L"{00020424-0000-0000-C000-000000000046}"},
        {L"{47450172-D21A-49FC-B8A6-8C2293E4703E}", L"__RegTav", L"{00020420-0000-0000-C000-000000000046}"},
        {L"{9F70FC4A-F287-4DF4-952B-E6B17AED2DEA}", L"__VerTav", L"{00020420-0000-0000-C000-000000000046}"},
    };
    for (const expected& e : interfaces) {
        SCOPED_TRACE(support::narrow(e.name));
        const std::wstring interface_key = std::wstring(L"Interface\\") + e.iid;
        EXPECT_EQ(value_at(entries, interface_key), e.name);
        EXPECT_EQ(value_at(entries, interface_key + L"\\ProxyStubClsid"), e.proxy);
        EXPECT_EQ(value_at(entries, interface_key + L"\\ProxyStubClsid32"), e.proxy);
        EXPECT_EQ(value_at(entries, interface_key + L"\\TypeLib"), L"{C22B258F-27E2-4A79-AA9D-D13F44A29AF3}");
        EXPECT_EQ(value_at(entries, interface_key + L"\\TypeLib", L"Version"), L"a.0");
    }
    const auto interface_count = std::count_if(entries.begin(), entries.end(), [](const registry_entry& e) {
        return e.key.rfind(L"Interface\\", 0) == 0 && e.key.find(L'\\', 10) == std::wstring::npos && e.name.empty();
    });
    EXPECT_EQ(interface_count, 4);
    EXPECT_FALSE(refusal_of(entries));
}

}  // namespace
}  // namespace tav
