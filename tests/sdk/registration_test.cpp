// The simulator's self-registration, into a scratch copy of HKEY_CLASSES_ROOT
// (this process only), so that the prefix's real registration is untouched.
#include "framework/error.h"
#include "framework/registry_key.h"
#include "sdk/identifiers.h"
#include "simulator/controller_interface.h"

#include <gtest/gtest.h>

#include <olectl.h>

#include <string>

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
        ASSERT_TRUE(register_ && unregister_);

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
    static std::wstring file_name(const std::optional<std::wstring>& path) {
        if (!path) return L"<none>";
        return path->substr(path->find_last_of(L"\\/") + 1);
    }

    using entry = HRESULT(STDAPICALLTYPE*)();
    entry register_ = nullptr;
    entry unregister_ = nullptr;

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

}  // namespace
}  // namespace tav::test
