// Self-registration of tavlayer.ocx. Runs in a private copy of the clean
// prefix (run_in_clean_prefix.sh), which also compares the whole class
// registry before and after: what registering writes, that registering twice
// changes nothing, that unregistering takes back exactly that, and that it
// leaves the other architecture's registration standing; and the same entries
// registered for the current user alone through DllInstall.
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

// The current user's classes, where per-user registration writes. Wine's
// HKEY_CLASSES_ROOT shows only the machine's.
HKEY user_classes() {
    static const registry_key key = registry_key::open(HKEY_CURRENT_USER, L"Software\\Classes");
    return key.get();
}

// What one architecture's view holds of the library: class and interface keys.
std::vector<std::wstring> view_keys(REGSAM view, HKEY classes = HKEY_CLASSES_ROOT) {
    std::vector<std::wstring> paths;
    for (const control& c : controls) paths.push_back(class_key(c));
    for (const auto& i : interfaces) paths.push_back(L"Interface\\" + text_of(i.iid));
    return testing::snapshot(paths, view, classes);
}

// What both views share: the type library's key and the ProgIDs.
std::vector<std::wstring> shared_keys(HKEY classes = HKEY_CLASSES_ROOT) {
    std::vector<std::wstring> paths{L"TypeLib\\" + text_of(LIBID_tavlayer)};
    for (const control& c : controls) paths.push_back(c.prog_id);
    return testing::snapshot(paths, 0, classes);
}

std::vector<std::wstring> everything(HKEY classes = HKEY_CLASSES_ROOT) {
    auto lines = view_keys(own_view, classes);
    for (auto part : {view_keys(other_view, classes), shared_keys(classes)})
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// What this architecture's registration shows under classes. (Wine keeps one
// view of the user's classes, so the other view is left out of comparisons.)
std::vector<std::wstring> own_entries(HKEY classes) {
    auto lines = view_keys(own_view, classes);
    const auto shared = shared_keys(classes);
    lines.insert(lines.end(), shared.begin(), shared.end());
    return lines;
}

std::vector<std::wstring> user_everything() { return everything(user_classes()); }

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

// The type library's key as registering it writes it: version 10.0 in
// hexadecimal, named by the help string, the flags as the loaded library
// reports them (control, and has-disk-image, which the loader adds), the help
// folder the library's own when none is given.
std::vector<std::wstring> expected_type_library_key(const std::wstring& path) {
    const std::wstring k = L"[TypeLib\\" + text_of(LIBID_tavlayer);
    const std::wstring v = k + L"\\a.0";
    const std::wstring entry = v + (win64 ? L"\\0\\win64" : L"\\0\\win32");
    std::vector<std::wstring> lines = {
        k + L"]",
        v + L"]",
        v + L"] \"\" = tavlayer",
        v + L"\\0]",
        entry + L"]",
        entry + L"] \"\" = " + path,
        v + L"\\FLAGS]",
        v + L"\\FLAGS] \"\" = " + std::to_wstring(LIBFLAG_FCONTROL | LIBFLAG_FHASDISKIMAGE),
        v + L"\\HELPDIR]",
        v + L"\\HELPDIR] \"\" = " + path.substr(0, path.find_last_of(L'\\')),
    };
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
        ASSERT_TRUE(user_classes());
        ASSERT_EQ(everything(), std::vector<std::wstring>{}) << "the prefix is not clean";
        ASSERT_EQ(user_everything(), std::vector<std::wstring>{}) << "the user's classes are not clean";
    }
    void TearDown() override {
        unregister();
        install(FALSE, L"user");
        if (support::file_exists(other)) regsvr32(L"/s /u", other);
        CoUninitialize();
    }

    HRESULT register_library() { return module.entry<HRESULT STDAPICALLTYPE()>("DllRegisterServer")(); }
    HRESULT unregister() { return module.entry<HRESULT STDAPICALLTYPE()>("DllUnregisterServer")(); }
    HRESULT install(BOOL install, const wchar_t* command_line) {
        return module.entry<HRESULT STDAPICALLTYPE(BOOL, LPCWSTR)>("DllInstall")(install, command_line);
    }

    // This architecture's entries as DllRegisterServer writes them, which
    // leaves the machine as it found it.
    std::vector<std::wstring> machine_registration() {
        EXPECT_EQ(register_library(), S_OK);
        auto lines = own_entries(HKEY_CLASSES_ROOT);
        EXPECT_EQ(unregister(), S_OK);
        EXPECT_EQ(everything(), std::vector<std::wstring>{});
        return lines;
    }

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

// Per-user registration: the same rows under HKEY_CURRENT_USER\Software\Classes.
// (Wine does not create classes registered only for the user, so what is
// checked is the registry, not activation.)

TEST_F(Registration, ForTheUserWritesTheMachinesEntriesUnderTheUsersClassesAndNothingForTheMachine) {
    const auto machine = machine_registration();
    ASSERT_FALSE(machine.empty());
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    EXPECT_EQ(own_entries(user_classes()), machine);
    EXPECT_EQ(everything(), std::vector<std::wstring>{});

    for (const control& c : controls) {
        SCOPED_TRACE(support::narrow(c.prog_id));
        EXPECT_EQ(testing::snapshot(class_key(c), own_view, user_classes()), expected_class_key(c, path));
        EXPECT_EQ(testing::snapshot(c.prog_id, 0, user_classes()), expected_prog_id_key(c));
    }
    EXPECT_EQ(testing::snapshot(L"TypeLib\\" + text_of(LIBID_tavlayer), 0, user_classes()),
              expected_type_library_key(path));
    for (const auto& i : interfaces) {
        SCOPED_TRACE(support::narrow(i.name));
        const registry_key key = registry_key::open(user_classes(), L"Interface\\" + text_of(i.iid), own_view);
        ASSERT_TRUE(key);
        EXPECT_EQ(key.get(L""), i.name);
        // Dual interfaces go through the automation marshaler, event interfaces through the dispatch one.
        const wchar_t* proxy = i.name[1] == L'_' ? L"{00020420-0000-0000-C000-000000000046}"
                                                 : L"{00020424-0000-0000-C000-000000000046}";
        EXPECT_EQ(registry_key::open(key.get(), L"ProxyStubClsid32").get(L""), proxy);
        const registry_key library = registry_key::open(key.get(), L"TypeLib");
        ASSERT_TRUE(library);
        EXPECT_EQ(library.get(L""), text_of(LIBID_tavlayer));
        EXPECT_EQ(library.get(L"Version"), L"a.0");
    }
}

TEST_F(Registration, ForTheUserTwiceLeavesTheSameEntriesAndUnregisteringTakesBackExactlyThem) {
    const auto before = testing::snapshot(L"", 0, user_classes());
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    const auto once = user_everything();
    ASSERT_FALSE(once.empty());
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    EXPECT_EQ(user_everything(), once);
    ASSERT_EQ(install(FALSE, L"user"), S_OK);
    EXPECT_EQ(testing::snapshot(L"", 0, user_classes()), before);
    EXPECT_EQ(everything(), std::vector<std::wstring>{});
}

TEST_F(Registration, UnregisteringForTheUserWhenNothingIsRegisteredSucceedsAndWritesNothing) {
    const auto before = testing::snapshot(L"", 0, user_classes());
    EXPECT_EQ(install(FALSE, L"user"), S_OK);
    EXPECT_EQ(testing::snapshot(L"", 0, user_classes()), before);
    EXPECT_EQ(everything(), std::vector<std::wstring>{});
}

TEST_F(Registration, WithoutACommandLineInstallDoesWhatDllRegisterServerAndDllUnregisterServerDo) {
    const auto machine = machine_registration();
    for (const wchar_t* command_line : {static_cast<const wchar_t*>(nullptr), L""}) {
        SCOPED_TRACE(command_line ? "empty command line" : "no command line");
        ASSERT_EQ(install(TRUE, command_line), S_OK);
        EXPECT_EQ(own_entries(HKEY_CLASSES_ROOT), machine);
        EXPECT_EQ(user_everything(), std::vector<std::wstring>{});
        ASSERT_EQ(install(FALSE, command_line), S_OK);
        EXPECT_EQ(everything(), std::vector<std::wstring>{});
    }
}

TEST_F(Registration, InstallRefusesAnyOtherCommandLineAndWritesNothing) {
    // A registration of each kind stands, so that removing anything shows too.
    ASSERT_EQ(register_library(), S_OK);
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    const auto machine = everything();
    const auto user = testing::snapshot(L"", 0, user_classes());
    for (const wchar_t* command_line : {L"machine", L"USER", L"User", L"users", L"use", L" user", L"user ", L"/i:user",
                                        L"user,machine", L"u", L"\\user"}) {
        for (const BOOL install_it : {TRUE, FALSE}) {
            SCOPED_TRACE(support::narrow(command_line) + (install_it ? " install" : " uninstall"));
            SetErrorInfo(0, nullptr);
            EXPECT_EQ(install(install_it, command_line), E_INVALIDARG);
            com_ptr<IErrorInfo> error;
            EXPECT_EQ(GetErrorInfo(0, error.put()), S_OK) << "no error information";
            EXPECT_EQ(everything(), machine);
            EXPECT_EQ(testing::snapshot(L"", 0, user_classes()), user);
        }
    }
}

TEST_F(Registration, EachKindOfUnregisteringLeavesTheOthersRegistrationStanding) {
    const auto machine = machine_registration();
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    const auto user = user_everything();

    ASSERT_EQ(register_library(), S_OK);
    ASSERT_EQ(install(FALSE, L"user"), S_OK);
    EXPECT_EQ(own_entries(HKEY_CLASSES_ROOT), machine);
    EXPECT_EQ(user_everything(), std::vector<std::wstring>{});
    for (const control& c : controls) {
        com_ptr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()), S_OK)
            << support::narrow(c.prog_id);
    }

    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    ASSERT_EQ(unregister(), S_OK);
    EXPECT_EQ(user_everything(), user);
    EXPECT_EQ(everything(), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace tav
