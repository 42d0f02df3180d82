// Registration-free deployment: run_deploy_test.sh runs this program twice
// in a clean prefix where nothing is registered, once beside the shipped
// manifests (WithTheManifest.*) and once without them (WithoutTheManifest.*).
#include "framework/bstr.h"
#include "framework/com_ptr.h"

#include <tavlayer.h>

#include <ocidl.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using tav::com_ptr;

struct control_case {
    const wchar_t* progid;
    const CLSID* clsid;
    const IID* events;
    const wchar_t* method;  // a member whose dispatch identifier the type library gives
    DISPID method_id;
};

const control_case controls[] = {
    {L"tavlayer.RegTav", &CLSID_RegTav, &DIID___RegTav, L"GetTemplate", DISPID__RegTav_GetTemplate},
    {L"tavlayer.VerTav", &CLSID_VerTav, &DIID___VerTav, L"Compare", DISPID__VerTav_Compare},
};

void PrintTo(const control_case& c, std::ostream* out) {
    for (const wchar_t* p = c.progid; *p; ++p) *out << static_cast<char>(*p);
}

std::wstring braced(const CLSID& clsid) {
    wchar_t text[40];
    StringFromGUID2(clsid, text, 40);
    return text;
}

// Wine's (or Windows') container, loaded at run time as a host would.
using create_fn = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**, IUnknown**, REFIID, IUnknown*);
create_fn container() {
    static const create_fn create = []() -> create_fn {
        HMODULE atl = LoadLibraryW(L"atl.dll");
        if (!atl) return nullptr;
        auto init = reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
        if (!init || !init()) return nullptr;
        return reinterpret_cast<create_fn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxCreateControlEx")));
    }();
    return create;
}

class window_owner {
public:
    window_owner()
        : window_(CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr,
                                  nullptr, nullptr)) {}
    window_owner(const window_owner&) = delete;
    window_owner& operator=(const window_owner&) = delete;
    ~window_owner() {
        if (window_) DestroyWindow(window_);
    }
    HWND get() const { return window_; }

private:
    HWND window_;
};

class Deployment : public ::testing::TestWithParam<control_case> {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
    const control_case& control() const { return GetParam(); }
};

class WithTheManifest : public Deployment {};
class WithoutTheManifest : public Deployment {};

// Wine answers a ProgID of a manifest with an alias of the class identifier,
// which creates the class all the same: judge by what is created.
TEST_P(WithTheManifest, TheProgIdCreatesTheControl) {
    CLSID found{};
    ASSERT_EQ(CLSIDFromProgID(control().progid, &found), S_OK);
    com_ptr<IPersist> made;
    ASSERT_EQ(CoCreateInstance(found, nullptr, CLSCTX_INPROC_SERVER, IID_IPersist, made.put_void()), S_OK);
    CLSID actual{};
    ASSERT_EQ(made->GetClassID(&actual), S_OK);
    EXPECT_EQ(braced(actual), braced(*control().clsid));
}

TEST_P(WithTheManifest, TheControlIsCreatedByClassIdentifierAndAnswersThroughItsTypeLibrary) {
    com_ptr<IDispatch> made;
    ASSERT_EQ(CoCreateInstance(*control().clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, made.put_void()), S_OK);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(control().method)};
    ASSERT_EQ(made->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, control().method_id);
    com_ptr<IConnectionPointContainer> points;
    ASSERT_EQ(made->QueryInterface(IID_IConnectionPointContainer, points.put_void()), S_OK);
    com_ptr<IConnectionPoint> done;
    EXPECT_EQ(points->FindConnectionPoint(*control().events, done.put()), S_OK);
}

TEST_P(WithTheManifest, TheContainerHostsTheControlByProgIdAndByClassIdentifier) {
    ASSERT_NE(container(), nullptr);
    for (const std::wstring& name : {std::wstring(control().progid), braced(*control().clsid)}) {
        window_owner host;
        ASSERT_NE(host.get(), nullptr);
        com_ptr<IUnknown> site;
        com_ptr<IUnknown> hosted;
        ASSERT_EQ(container()(name.c_str(), host.get(), nullptr, site.put(), hosted.put(), IID_NULL, nullptr), S_OK)
            << "hosting " << testing::PrintToString(std::string(name.begin(), name.end()));
        com_ptr<IOleWindow> in_place;
        ASSERT_EQ(hosted->QueryInterface(IID_IOleWindow, in_place.put_void()), S_OK);
        HWND window = nullptr;
        ASSERT_EQ(in_place->GetWindow(&window), S_OK);
        EXPECT_EQ(GetParent(window), host.get());  // active in place, in the host's window
    }
}

TEST_P(WithTheManifest, TheManifestCarriesTheMiscellaneousStatus) {
    DWORD status = 0;
    ASSERT_EQ(OleRegGetMiscStatus(*control().clsid, DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x20191u);
}

TEST_P(WithoutTheManifest, TheControlCannotBeCreated) {
    CLSID found{};
    EXPECT_TRUE(FAILED(CLSIDFromProgID(control().progid, &found)));
    com_ptr<IUnknown> made;
    EXPECT_EQ(CoCreateInstance(*control().clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, made.put_void()),
              REGDB_E_CLASSNOTREG);
    ASSERT_NE(container(), nullptr);
    window_owner host;
    com_ptr<IUnknown> site;
    com_ptr<IUnknown> hosted;
    EXPECT_TRUE(FAILED(container()(braced(*control().clsid).c_str(), host.get(), nullptr, site.put(), hosted.put(),
                                   IID_NULL, nullptr)));
    EXPECT_FALSE(hosted);
}

std::string name_of(const testing::TestParamInfo<control_case>& info) {
    return info.param.clsid == &CLSID_RegTav ? "RegTav" : "VerTav";
}

INSTANTIATE_TEST_SUITE_P(BothControls, WithTheManifest, testing::ValuesIn(controls), name_of);
INSTANTIATE_TEST_SUITE_P(BothControls, WithoutTheManifest, testing::ValuesIn(controls), name_of);

TEST(WithTheManifest, TheTypeLibraryIsFoundByItsIdentifier) {
    com_ptr<ITypeLib> library;
    ASSERT_EQ(LoadRegTypeLib(LIBID_tavlayer, 10, 0, LOCALE_NEUTRAL, library.put()), S_OK);
    com_ptr<ITypeInfo> info;
    EXPECT_EQ(library->GetTypeInfoOfGuid(CLSID_RegTav, info.put()), S_OK);
}

TEST(WithoutTheManifest, TheTypeLibraryIsNotFound) {
    com_ptr<ITypeLib> library;
    EXPECT_TRUE(FAILED(LoadRegTypeLib(LIBID_tavlayer, 10, 0, LOCALE_NEUTRAL, library.put())));
}

}  // namespace
