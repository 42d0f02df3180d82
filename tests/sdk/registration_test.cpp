// The simulator's self-registration, into a scratch copy of HKEY_CLASSES_ROOT
// (this process only), so that the prefix's real registration is untouched.
#include "framework/error.h"
#include "framework/registry_key.h"
#include "framework/unique_handle.h"
#include "sdk/identifiers.h"
#include "simulator/controller_interface.h"

#include <gtest/gtest.h>

#include <olectl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tav::test {
namespace {

std::wstring text_of_guid(const GUID& id) {
    wchar_t text[40];
    StringFromGUID2(id, text, 40);
    return text;
}

std::wstring class_key(const GUID& id) { return L"CLSID\\" + text_of_guid(id); }

const CLSID* const served[] = {&sdk::clsid_reader_list, &sdk::clsid_enrollment_op, &sdk::clsid_verify_capture_op,
                               &sdk::clsid_template,    &sdk::clsid_matcher,       &sim::clsid_controller};

class simulator_registration : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t exe[MAX_PATH];
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring path = exe;
        path.resize(path.find_last_of(L'\\'));
        path += L"\\..\\..\\simulator\\tavsim.dll";  // this build's own
        dll_ = LoadLibraryW(path.c_str());
        ASSERT_TRUE(dll_) << "tavsim.dll beside the tests' build";
        register_ = reinterpret_cast<entry>(GetProcAddress(dll_, "DllRegisterServer"));
        unregister_ = reinterpret_cast<entry>(GetProcAddress(dll_, "DllUnregisterServer"));
        install_ = reinterpret_cast<install_entry>(GetProcAddress(dll_, "DllInstall"));
        ASSERT_TRUE(register_ && unregister_ && install_);
        dll_path_ = path;

        scratch_name_ = L"Software\\tavsim registration test " + std::to_wstring(GetCurrentProcessId());
        scratch_ = registry_key::create(HKEY_CURRENT_USER, scratch_name_);
        ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch_.get()), ERROR_SUCCESS);
    }
    void TearDown() override {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        scratch_ = registry_key();
        registry_key::delete_tree(HKEY_CURRENT_USER, scratch_name_);
        if (dll_) FreeLibrary(dll_);
    }

    static std::optional<std::wstring> value(const std::wstring& key, const wchar_t* name = L"") {
        const registry_key k = registry_key::open(HKEY_CLASSES_ROOT, key);
        if (!k) return std::nullopt;
        return k.get(name);
    }
    // Whether a registered path names the file at `path` (which may hold "..").
    static bool same_path(const std::optional<std::wstring>& registered, const std::wstring& path) {
        if (!registered) return false;
        wchar_t a[MAX_PATH], b[MAX_PATH];
        GetFullPathNameW(registered->c_str(), MAX_PATH, a, nullptr);
        GetFullPathNameW(path.c_str(), MAX_PATH, b, nullptr);
        return lstrcmpiW(a, b) == 0;
    }
    static std::wstring file_name(const std::optional<std::wstring>& path) {
        if (!path) return L"<none>";
        return path->substr(path->find_last_of(L"\\/") + 1);
    }

    // Every value under a key, as "subkey\\name type data" lines, for before-and-after comparisons.
    static std::vector<std::wstring> dump(const std::wstring& key) {
        std::vector<std::wstring> lines;
        const registry_key k = registry_key::open(HKEY_CLASSES_ROOT, key);
        if (!k) return lines;
        wchar_t name[256];
        BYTE data[2048];
        for (DWORD i = 0;; ++i) {
            DWORD name_size = 256, data_size = sizeof data, type = 0;
            if (RegEnumValueW(k.get(), i, name, &name_size, nullptr, &type, data, &data_size) != ERROR_SUCCESS) break;
            lines.push_back(key + L" [" + name + L"] " + std::to_wstring(type) + L" " +
                            std::wstring(reinterpret_cast<const wchar_t*>(data), data_size / sizeof(wchar_t)));
        }
        std::vector<std::wstring> subkeys;
        for (DWORD i = 0;; ++i) {
            DWORD name_size = 256;
            if (RegEnumKeyExW(k.get(), i, name, &name_size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            subkeys.emplace_back(name);
        }
        for (const std::wstring& sub : subkeys) {
            lines.push_back(key + L"\\" + sub);
            for (std::wstring& line : dump(key + L"\\" + sub)) lines.push_back(std::move(line));
        }
        return lines;
    }

    // What `call` wrote to standard error.
    static std::string said_by(const std::function<void()>& call) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::wstring path = std::wstring(temp) + L"tavsim-registration-" + std::to_wstring(GetCurrentProcessId());
        const HANDLE before = GetStdHandle(STD_ERROR_HANDLE);
        std::string bytes;
        {
            unique_file file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
            if (!file) return "<no scratch file>";
            SetStdHandle(STD_ERROR_HANDLE, file.get());
            call();
            SetStdHandle(STD_ERROR_HANDLE, before);
            SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
            char chunk[4096];
            DWORD got = 0;
            while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
        }
        return bytes;
    }

    using entry = HRESULT(STDAPICALLTYPE*)();
    using install_entry = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);
    entry register_ = nullptr;
    entry unregister_ = nullptr;
    install_entry install_ = nullptr;
    std::wstring dll_path_;

private:
    HMODULE dll_ = nullptr;
    std::wstring scratch_name_;
    registry_key scratch_;
};

TEST_F(simulator_registration, ServesEachClassAndTheControllerInTheApartment) {
    ASSERT_EQ(register_(), S_OK);
    ASSERT_EQ(register_(), S_OK) << "registering again is no error";
    for (const CLSID* clsid : served) {
        SCOPED_TRACE(::testing::Message() << text_of_guid(*clsid).c_str());
        EXPECT_EQ(file_name(value(class_key(*clsid) + L"\\InprocServer32")), L"tavsim.dll");
        EXPECT_EQ(value(class_key(*clsid) + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    }
    EXPECT_EQ(value(std::wstring(sim::controller_progid) + L"\\CLSID"), text_of_guid(sim::clsid_controller));
    EXPECT_EQ(value(class_key(sim::clsid_controller) + L"\\ProgID"), sim::controller_progid);
}

TEST_F(simulator_registration, NeverTakesOverAClassAnotherServerIsRegisteredFor) {
    registry_key::create(HKEY_CLASSES_ROOT, class_key(sdk::clsid_matcher) + L"\\InprocServer32")
        .set(L"", L"C:\\Program Files\\Readers\\engine.dll");
    EXPECT_EQ(register_(), SELFREG_E_CLASS);
    EXPECT_EQ(file_name(value(class_key(sdk::clsid_matcher) + L"\\InprocServer32")), L"engine.dll");
    EXPECT_FALSE(value(class_key(sdk::clsid_reader_list) + L"\\InprocServer32")) << "nothing written at all";
    EXPECT_FALSE(value(std::wstring(sim::controller_progid) + L"\\CLSID"));
}

TEST_F(simulator_registration, UnregisteringRemovesOnlyWhatNamesItself) {
    ASSERT_EQ(register_(), S_OK);
    registry_key::create(HKEY_CLASSES_ROOT, class_key(sdk::clsid_template) + L"\\InprocServer32")
        .set(L"", L"C:\\Readers\\engine.dll");  // taken over since
    ASSERT_EQ(unregister_(), S_OK);
    EXPECT_EQ(file_name(value(class_key(sdk::clsid_template) + L"\\InprocServer32")), L"engine.dll");
    for (const CLSID* clsid : served) {
        if (clsid == &sdk::clsid_template) continue;
        EXPECT_FALSE(registry_key::open(HKEY_CLASSES_ROOT, class_key(*clsid))) << text_of_guid(*clsid).c_str();
    }
    // The ProgID is shared by both architectures' registrations: it stays while the other one stands.
    const REGSAM other_view = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    const bool other_registered = static_cast<bool>(registry_key::open(HKEY_CLASSES_ROOT, class_key(sim::clsid_controller), other_view));
    EXPECT_EQ(static_cast<bool>(registry_key::open(HKEY_CLASSES_ROOT, sim::controller_progid)), other_registered);
    EXPECT_EQ(unregister_(), S_OK) << "unregistering again is no error";
}

// What another server leaves in the registry: the real SDK's DLL, the same
// through a variable, another copy of the simulator, an executable server.
struct other_server {
    const char* what;
    const wchar_t* subkey;  // InprocServer32 or LocalServer32
    const wchar_t* file;
    DWORD type;
    const char* named;  // how the messages name it
};
const other_server other_servers[] = {
    {"the real SDK's DLL", L"InprocServer32", L"C:\\Program Files\\Readers\\engine.dll", REG_SZ, "engine.dll"},
    {"the same through a variable", L"InprocServer32", L"%ProgramFiles%\\Readers\\engine.dll", REG_EXPAND_SZ,
     "%ProgramFiles%\\Readers\\engine.dll"},
    {"another copy of the simulator", L"InprocServer32", L"C:\\kit\\x86\\tavsim.dll", REG_SZ, "C:\\kit\\x86\\tavsim.dll"},
    {"an executable server", L"LocalServer32", L"C:\\Readers\\server.exe", REG_SZ, "C:\\Readers\\server.exe"},
};

class simulator_registration_over : public simulator_registration,
                                    public ::testing::WithParamInterface<other_server> {
protected:
    void SetUp() override {
        simulator_registration::SetUp();
        const other_server& o = GetParam();
        // The other server's class key, with a key of its own beside the server's.
        const registry_key server = registry_key::create(HKEY_CLASSES_ROOT, matcher_ + L"\\" + o.subkey);
        ASSERT_EQ(RegSetValueExW(server.get(), L"", 0, o.type, reinterpret_cast<const BYTE*>(o.file),
                                 static_cast<DWORD>((wcslen(o.file) + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        if (std::wstring(o.subkey) == L"InprocServer32") server.set(L"ThreadingModel", L"Both");
        registry_key::create(HKEY_CLASSES_ROOT, matcher_).set(L"", L"Readers Matcher");
        registry_key::create(HKEY_CLASSES_ROOT, matcher_ + L"\\ProgID").set(L"", L"Readers.Matcher.1");
        before_ = dump(matcher_);
    }

    const std::wstring matcher_ = class_key(sdk::clsid_matcher);
    std::vector<std::wstring> before_;
};

TEST_P(simulator_registration_over, RefusesUnlessToldToReplaceSaysWhatItReplacedAndPutsItBack) {
    HRESULT hr = S_OK;
    const std::string refused = said_by([&] { hr = register_(); });
    EXPECT_EQ(hr, SELFREG_E_CLASS);
    EXPECT_TRUE(refused.find("NOT registered") != std::string::npos) << refused;
    EXPECT_TRUE(refused.find(GetParam().named) != std::string::npos) << refused;
    EXPECT_EQ(dump(matcher_), before_);
    EXPECT_FALSE(registry_key::open(HKEY_CLASSES_ROOT, class_key(sdk::clsid_reader_list))) << "nothing written at all";
    EXPECT_EQ(install_(TRUE, L""), SELFREG_E_CLASS) << "DllInstall with no command line registers as plainly";

    const std::string replaced = said_by([&] { hr = install_(TRUE, L"replace"); });
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(replaced.find("REPLACED") != std::string::npos) << replaced;
    EXPECT_TRUE(replaced.find(GetParam().named) != std::string::npos) << replaced;
    EXPECT_EQ(std::count(replaced.begin(), replaced.end(), '\n'), 1) << "one class replaced, one line";
    for (const CLSID* clsid : served) {
        EXPECT_TRUE(same_path(value(class_key(*clsid) + L"\\InprocServer32"), dll_path_)) << text_of_guid(*clsid).c_str();
    }
    EXPECT_EQ(value(matcher_ + L"\\ProgID"), L"Readers.Matcher.1") << "the other server's own keys stay";
    EXPECT_EQ(register_(), S_OK) << "registering again over its own registration";

    const std::string put_back = said_by([&] { hr = unregister_(); });
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(dump(matcher_), before_) << "exactly as it was";
    if (std::wstring(GetParam().subkey) == L"InprocServer32") {
        EXPECT_TRUE(put_back.find("put back") != std::string::npos) << put_back;
    }
    EXPECT_FALSE(registry_key::open(HKEY_CLASSES_ROOT, class_key(sdk::clsid_reader_list)));
}

INSTANTIATE_TEST_SUITE_P(Servers, simulator_registration_over, ::testing::ValuesIn(other_servers),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(simulator_registration, UnregisteringLeavesAnotherCopysRegistration) {
    ASSERT_EQ(register_(), S_OK);
    registry_key::create(HKEY_CLASSES_ROOT, class_key(sdk::clsid_reader_list) + L"\\InprocServer32")
        .set(L"", L"C:\\kit\\x86\\tavsim.dll");  // the same file name elsewhere
    ASSERT_EQ(unregister_(), S_OK);
    EXPECT_EQ(value(class_key(sdk::clsid_reader_list) + L"\\InprocServer32"), L"C:\\kit\\x86\\tavsim.dll");
    EXPECT_FALSE(registry_key::open(HKEY_CLASSES_ROOT, class_key(sdk::clsid_matcher)));
}

TEST_F(simulator_registration, DllInstallTakesNoCommandLineOrReplace) {
    EXPECT_EQ(install_(TRUE, L"user"), E_INVALIDARG);
    EXPECT_FALSE(registry_key::open(HKEY_CLASSES_ROOT, class_key(sdk::clsid_reader_list)));
    ASSERT_EQ(install_(TRUE, nullptr), S_OK);
    EXPECT_TRUE(same_path(value(class_key(sdk::clsid_reader_list) + L"\\InprocServer32"), dll_path_));
    ASSERT_EQ(install_(FALSE, L""), S_OK);
    EXPECT_FALSE(registry_key::open(HKEY_CLASSES_ROOT, class_key(sdk::clsid_reader_list)));
}

}  // namespace
}  // namespace tav::test
