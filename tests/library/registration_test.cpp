// Self-registration of tavlayer.ocx. Runs in a private copy of the clean
// prefix (run_in_clean_prefix.sh), which also compares the whole class
// registry before and after: what registering writes, that registering twice
// changes nothing, that unregistering takes back exactly that, and that it
// leaves the other architecture's registration standing.
#include "tests/support/built_library.h"
#include "tests/library/registry_snapshot.h"

#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/registry_key.h"

#include <tavlayer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tav {
namespace {

constexpr bool win64 = sizeof(void*) == 8;
constexpr REGSAM own_view = win64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
constexpr REGSAM other_view = win64 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

std::wstring text_of(const GUID& guid) {
    wchar_t text[39];
    StringFromGUID2(guid, text, 39);
    return text;
}

struct control {
    const CLSID& clsid;
    const wchar_t* prog_id;
    const wchar_t* toolbox_bitmap;
};
const control controls[] = {
    {CLSID_RegTav, L"tavlayer.RegTav", L"30001"},
    {CLSID_VerTav, L"tavlayer.VerTav", L"30000"},
};

const struct {
    const GUID& iid;
    const wchar_t* name;
} interfaces[] = {
    {IID__RegTav, L"_RegTav"},
    {IID__VerTav, L"_VerTav"},
    {DIID___RegTav, L"__RegTav"},
    {DIID___VerTav, L"__VerTav"},
};

std::wstring class_key(const control& c) { return L"CLSID\\" + text_of(c.clsid); }

// What one architecture's view holds of the library: class and interface keys.
std::vector<std::wstring> view_keys(REGSAM view) {
    std::vector<std::wstring> paths;
    for (const control& c : controls) paths.push_back(class_key(c));
    for (const auto& i : interfaces) paths.push_back(L"Interface\\" + text_of(i.iid));
    return testing::snapshot(paths, view);
}

// What both views share: the type library's key and the ProgIDs.
std::vector<std::wstring> shared_keys() {
    std::vector<std::wstring> paths{L"TypeLib\\" + text_of(LIBID_tavlayer)};
    for (const control& c : controls) paths.push_back(c.prog_id);
    return testing::snapshot(paths, 0);
}

std::vector<std::wstring> everything() {
    auto lines = view_keys(own_view);
    for (auto part : {view_keys(other_view), shared_keys()}) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// The class key of one control exactly as registration writes it.
std::vector<std::wstring> expected_class_key(const control& c, const std::wstring& path) {
    const std::wstring k = std::wstring(own_view == KEY_WOW64_64KEY ? L"[64:" : L"[32:") + class_key(c);
    std::vector<std::wstring> lines = {
        k + L"]",
        k + L"] \"\" = " + c.prog_id,
        k + L"\\Control]",
        k + L"\\InprocServer32]",
        k + L"\\InprocServer32] \"\" = " + path,
        k + L"\\InprocServer32] \"ThreadingModel\" = Apartment",
        k + L"\\MiscStatus]",
        k + L"\\MiscStatus] \"\" = 131473",
        k + L"\\MiscStatus\\1]",
        k + L"\\MiscStatus\\1] \"\" = 131473",
        k + L"\\ProgID]",
        k + L"\\ProgID] \"\" = " + c.prog_id,
        k + L"\\ToolboxBitmap32]",
        k + L"\\ToolboxBitmap32] \"\" = " + path + L", " + c.toolbox_bitmap,
        k + L"\\TypeLib]",
        k + L"\\TypeLib] \"\" = " + text_of(LIBID_tavlayer),
        k + L"\\Version]",
        k + L"\\Version] \"\" = 10.0",
    };
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::wstring> expected_prog_id_key(const control& c) {
    const std::wstring k = std::wstring(L"[") + c.prog_id;
    std::vector<std::wstring> lines = {k + L"]", k + L"] \"\" = " + c.prog_id, k + L"\\CLSID]",
                                       k + L"\\CLSID] \"\" = " + text_of(c.clsid)};
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Runs a program of this prefix and answers its exit code (-1 when it cannot start).
int run(std::wstring command_line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    const support::unique_handle thread(process.hThread), owner(process.hProcess);
    WaitForSingleObject(owner.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(owner.get(), &code);
    return static_cast<int>(code);
}

int regsvr32(const std::wstring& options, const std::wstring& file) {
    return run(L"regsvr32.exe " + options + L" \"" + file + L"\"");
}

// Whether a script host of the other architecture makes the control by its ProgID.
bool other_architecture_creates(const wchar_t* prog_id) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring script = std::wstring(folder) + L"tavlayer_create.vbs";
    const std::string text = "On Error Resume Next\r\nSet control = CreateObject(\"" + support::narrow(prog_id) +
                             "\")\r\nIf Err.Number <> 0 Then WScript.Quit 1\r\nWScript.Quit 0\r\n";
    {
        const support::unique_handle file(
            CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    const wchar_t* host = win64 ? L"C:\\windows\\syswow64\\cscript.exe" : L"C:\\windows\\sysnative\\cscript.exe";
    const bool made = run(std::wstring(host) + L" //nologo \"" + script + L"\"") == 0;
    DeleteFileW(script.c_str());
    return made;
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(module);
        wchar_t file[MAX_PATH];
        path.assign(file, GetModuleFileNameW(module.get(), file, MAX_PATH));
        ASSERT_EQ(everything(), std::vector<std::wstring>{}) << "the prefix is not clean";
    }
    void TearDown() override {
        unregister();
        if (support::file_exists(other)) regsvr32(L"/s /u", other);
        CoUninitialize();
    }

    HRESULT register_library() { return module.entry<HRESULT STDAPICALLTYPE()>("DllRegisterServer")(); }
    HRESULT unregister() { return module.entry<HRESULT STDAPICALLTYPE()>("DllUnregisterServer")(); }

    support::unique_module module{LoadLibraryW(support::built_library_path().c_str())};
    std::wstring path;  // as the module knows its own file
    const std::wstring other = support::other_architecture_library();
};

TEST_F(Registration, WritesTheClassAndProgIdKeysOfEachControl) {
    ASSERT_EQ(register_library(), S_OK);
    for (const control& c : controls) {
        SCOPED_TRACE(support::narrow(c.prog_id));
        EXPECT_EQ(testing::snapshot(class_key(c), own_view), expected_class_key(c, path));
        EXPECT_EQ(testing::snapshot(c.prog_id, 0), expected_prog_id_key(c));
    }
}

TEST_F(Registration, RegistersTheTypeLibraryFromTheModuleWithItsFourInterfaces) {
    ASSERT_EQ(register_library(), S_OK);
    com_ptr<ITypeLib> lib;
    ASSERT_EQ(LoadRegTypeLib(LIBID_tavlayer, 10, 0, LOCALE_NEUTRAL, lib.put()), S_OK);
    unique_bstr registered;
    ASSERT_EQ(QueryPathOfRegTypeLib(LIBID_tavlayer, 10, 0, LOCALE_NEUTRAL, registered.put()), S_OK);
    EXPECT_EQ(registered.view(), path);

    const registry_key version = registry_key::open(HKEY_CLASSES_ROOT, L"TypeLib\\" + text_of(LIBID_tavlayer) + L"\\a.0");
    ASSERT_TRUE(version);
    EXPECT_EQ(version.get(L""), L"tavlayer");
    for (const auto& i : interfaces) {
        SCOPED_TRACE(support::narrow(i.name));
        const std::wstring key = L"Interface\\" + text_of(i.iid);
        const registry_key interface_key = registry_key::open(HKEY_CLASSES_ROOT, key, own_view);
        ASSERT_TRUE(interface_key);
        EXPECT_EQ(interface_key.get(L""), i.name);
        const registry_key library_key = registry_key::open(HKEY_CLASSES_ROOT, key + L"\\TypeLib", own_view);
        ASSERT_TRUE(library_key);
        EXPECT_EQ(library_key.get(L""), text_of(LIBID_tavlayer));
    }
}

TEST_F(Registration, RegisteringTwiceLeavesTheSameEntriesAsOnce) {
    ASSERT_EQ(register_library(), S_OK);
    const auto once = everything();
    ASSERT_EQ(register_library(), S_OK);
    EXPECT_EQ(everything(), once);
}

TEST_F(Registration, RegisteredControlsAreMadeByClassIdentifierAndByProgId) {
    ASSERT_EQ(register_library(), S_OK);
    for (const control& c : controls) {
        SCOPED_TRACE(support::narrow(c.prog_id));
        CLSID found{};
        ASSERT_EQ(CLSIDFromProgID(c.prog_id, &found), S_OK);
        EXPECT_EQ(found, c.clsid);
        com_ptr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()), S_OK);
    }
}

TEST_F(Registration, UnregisteringRemovesEverythingRegisteringWrote) {
    ASSERT_EQ(register_library(), S_OK);
    ASSERT_EQ(unregister(), S_OK);
    EXPECT_EQ(everything(), std::vector<std::wstring>{});
    for (const control& c : controls) {
        SCOPED_TRACE(support::narrow(c.prog_id));
        CLSID found{};
        EXPECT_NE(CLSIDFromProgID(c.prog_id, &found), S_OK);
        com_ptr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()),
                  REGDB_E_CLASSNOTREG);
    }
    com_ptr<ITypeLib> lib;
    EXPECT_NE(LoadRegTypeLib(LIBID_tavlayer, 10, 0, LOCALE_NEUTRAL, lib.put()), S_OK);
}

TEST_F(Registration, UnregisteringAnUnregisteredLibrarySucceedsAndWritesNothing) {
    EXPECT_EQ(unregister(), S_OK);
    EXPECT_EQ(everything(), std::vector<std::wstring>{});
}

TEST_F(Registration, UnregisteringLeavesTheOtherArchitecturesRegistrationStanding) {
    if (!support::file_exists(other)) GTEST_SKIP() << "no build of the other architecture beside this one";
    ASSERT_EQ(regsvr32(L"/s", other), 0);
    const auto other_alone = everything();
    ASSERT_FALSE(other_alone.empty());

    ASSERT_EQ(register_library(), S_OK);
    ASSERT_EQ(unregister(), S_OK);
    EXPECT_EQ(everything(), other_alone);
    for (const control& c : controls) EXPECT_TRUE(other_architecture_creates(c.prog_id)) << support::narrow(c.prog_id);

    // And the other way round: the last one out leaves nothing.
    ASSERT_EQ(register_library(), S_OK);
    ASSERT_EQ(regsvr32(L"/s /u", other), 0);
    for (const control& c : controls) {
        com_ptr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()), S_OK);
    }
    ASSERT_EQ(unregister(), S_OK);
    EXPECT_EQ(everything(), std::vector<std::wstring>{});
    EXPECT_FALSE(other_architecture_creates(controls[0].prog_id));
}

}  // namespace
}  // namespace tav
