// What DllRegisterServer writes, against values written out here by hand:
// each control's class and ProgID keys, the four interfaces and the type
// library's entry. Runs in a private copy of the clean prefix
// (run_in_clean_prefix.sh) and unregisters again.
#include "tests/library/literal_values.h"
#include "tests/support/built_library.h"

#include "framework/registry_key.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tav {
namespace {

constexpr bool win64 = sizeof(void*) == 8;
// Class and interface keys live in the registry view of the build's bitness.
constexpr REGSAM own_view = win64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

std::optional<std::wstring> value(const std::wstring& key, const wchar_t* name = L"", REGSAM view = own_view) {
    const registry_key k = registry_key::open(HKEY_CLASSES_ROOT, key, view);
    if (!k) return std::nullopt;
    return k.get(name);
}

bool exists(const std::wstring& key) { return static_cast<bool>(registry_key::open(HKEY_CLASSES_ROOT, key, own_view)); }

class LiteralRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(module);
        wchar_t file[MAX_PATH];
        path.assign(file, GetModuleFileNameW(module.get(), file, MAX_PATH));
        ASSERT_EQ(module.entry<HRESULT STDAPICALLTYPE()>("DllRegisterServer")(), S_OK);
    }
    void TearDown() override {
        EXPECT_EQ(module.entry<HRESULT STDAPICALLTYPE()>("DllUnregisterServer")(), S_OK);
        CoUninitialize();
    }

    support::unique_module module{LoadLibraryW(support::built_library_path().c_str())};
    std::wstring path;  // as the module knows its own file
};

TEST_F(LiteralRegistration, EachControlIsAnApartmentControlWithItsProgIdStatusToolboxBitmapAndLibrary) {
    const struct {
        const wchar_t* clsid;
        const wchar_t* prog_id;
        const wchar_t* toolbox_bitmap;
    } controls[] = {
        {literal::reg_tav_clsid, L"tavlayer.RegTav", L"30001"},
        {literal::ver_tav_clsid, L"tavlayer.VerTav", L"30000"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(support::narrow(c.prog_id));
        const std::wstring key = std::wstring(L"CLSID\\") + c.clsid;
        EXPECT_EQ(value(key + L"\\InprocServer32"), path);
        EXPECT_EQ(value(key + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
        EXPECT_EQ(value(key + L"\\ProgID"), c.prog_id);
        EXPECT_TRUE(exists(key + L"\\Control"));
        EXPECT_EQ(value(key + L"\\MiscStatus"), L"131473");  // 0x20191
        EXPECT_EQ(value(key + L"\\MiscStatus\\1"), L"131473");  // for the content aspect
        EXPECT_EQ(value(key + L"\\ToolboxBitmap32"), path + L", " + c.toolbox_bitmap);
        EXPECT_EQ(value(key + L"\\TypeLib"), literal::library_id);
        EXPECT_EQ(value(key + L"\\Version"), L"10.0");
        // The ProgID keys are shared by both architectures.
        EXPECT_EQ(value(std::wstring(c.prog_id) + L"\\CLSID", L"", 0), c.clsid);
    }
}

TEST_F(LiteralRegistration, TheFourInterfacesAreRegisteredWithTheLibraryAndTheirMarshaler) {
    // Dual interfaces go through the type-library marshaler, dispinterfaces
    // through the dispatch one.
    const wchar_t* const type_library_marshaler = L"{00020424-0000-0000-C000-000000000046}";
    const wchar_t* const dispatch_marshaler = L"{00020420-0000-0000-C000-000000000046}";
    const struct {
        const wchar_t* iid;
        const wchar_t* name;
        const wchar_t* marshaler;
    } interfaces[] = {
        {literal::reg_tav_interface, L"_RegTav", type_library_marshaler},
        {literal::ver_tav_interface, L"_VerTav", type_library_marshaler},
        {literal::reg_tav_events, L"__RegTav", dispatch_marshaler},
        {literal::ver_tav_events, L"__VerTav", dispatch_marshaler},
    };
    for (const auto& i : interfaces) {
        SCOPED_TRACE(support::narrow(i.name));
        const std::wstring key = std::wstring(L"Interface\\") + i.iid;
        EXPECT_EQ(value(key), i.name);
        EXPECT_EQ(value(key + L"\\TypeLib"), literal::library_id);
        EXPECT_EQ(value(key + L"\\TypeLib", L"Version"), L"a.0");  // 10.0, in hexadecimal
        EXPECT_EQ(value(key + L"\\ProxyStubClsid32"), i.marshaler);
    }
}

TEST_F(LiteralRegistration, TypeLibraryIsRegisteredAsTavlayer10_0NeutralFromTheModule) {
    const std::wstring version = std::wstring(L"TypeLib\\") + literal::library_id + L"\\a.0";
    EXPECT_EQ(value(version, L"", 0), L"tavlayer");
    // Control. Wine's RegisterTypeLib writes the flags as its loader reports
    // them, with "has a disk image" (8) added; Windows leaves that out.
    const auto flags = value(version + L"\\FLAGS", L"", 0);
    ASSERT_TRUE(flags);
    size_t digits = 0;
    const unsigned long number = std::stoul(*flags, &digits, 10);
    EXPECT_EQ(digits, flags->size()) << support::narrow(*flags);
    EXPECT_EQ(number & ~static_cast<unsigned long>(LIBFLAG_FHASDISKIMAGE), static_cast<unsigned long>(LIBFLAG_FCONTROL));
    // Given no help folder, RegisterTypeLib records the library's own.
    EXPECT_EQ(value(version + L"\\HELPDIR", L"", 0), path.substr(0, path.rfind(L'\\')));
    EXPECT_EQ(value(version + (win64 ? L"\\0\\win64" : L"\\0\\win32"), L"", 0), path);
}

}  // namespace
}  // namespace tav
