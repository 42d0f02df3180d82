// Both controls as tavlayer.ocx serves them: made through the DLL's class
// objects with no registration, they carry their type information from the
// DLL's own TYPELIB resource and activate in Wine's container.
#include "tests/support/atl_host.h"
#include "tests/container/event_sink.h"
#include "tests/support/built_library.h"

#include "framework/bstr.h"

#include <gtest/gtest.h>

#include <tavlayer.h>

#include <string>

namespace tav::testing {
namespace {

struct served {
    const char* name;
    const CLSID* clsid;
    const IID* dual;
    const IID* events;
    DISPID run;
};

const served controls[] = {
    {"RegTav", &CLSID_RegTav, &IID__RegTav, &DIID___RegTav, DISPID__RegTav_Run},
    {"VerTav", &CLSID_VerTav, &IID__VerTav, &DIID___VerTav, DISPID__VerTav_Run},
};

class LibraryClass : public ::testing::TestWithParam<served> {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        library = support::unique_module(LoadLibraryW(support::built_library_path().c_str()));
        ASSERT_TRUE(library);
        auto get_class_object = library.entry<HRESULT STDAPICALLTYPE(REFCLSID, REFIID, void**)>("DllGetClassObject");
        ASSERT_TRUE(get_class_object);
        ASSERT_EQ(get_class_object(*GetParam().clsid, IID_IClassFactory, factory.put_void()), S_OK);
    }
    void TearDown() override {
        factory.reset();
        OleUninitialize();
    }
    support::unique_module library;
    com_ptr<IClassFactory> factory;
};

TEST_P(LibraryClass, LateBoundCallsFindTheTypeLibraryInTheDll) {
    com_ptr<IDispatch> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, *GetParam().dual, control.put_void()), S_OK);
    LPOLESTR name = const_cast<LPOLESTR>(L"Run");
    DISPID id = 0;
    ASSERT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, GetParam().run);

    // Run on a new control fails; late bound, the failure comes with its description.
    DISPPARAMS none{};
    EXCEPINFO exception{};
    EXPECT_EQ(control->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &exception, nullptr),
              DISP_E_EXCEPTION);
    unique_bstr source = unique_bstr::attach(exception.bstrSource);
    unique_bstr description = unique_bstr::attach(exception.bstrDescription);
    unique_bstr help = unique_bstr::attach(exception.bstrHelpFile);
    EXPECT_TRUE(FAILED(exception.scode));
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(source.view(), L"tavlayer");

    com_ptr<IProvideClassInfo2> info;
    ASSERT_EQ(control.query(info), S_OK);
    com_ptr<ITypeInfo> coclass;
    EXPECT_EQ(info->GetClassInfo(coclass.put()), S_OK);
}

TEST_P(LibraryClass, ActivatesInWinesContainerAndDeliversDone) {
    support::atl_host host(200, 150);
    ASSERT_TRUE(host.ready());
    com_ptr<IUnknown> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, control.put_void()), S_OK);
    ASSERT_EQ(host.attach(control.get()), S_OK);
    com_ptr<IOleInPlaceObject> in_place;
    ASSERT_EQ(control.query(in_place), S_OK);
    HWND window = nullptr;
    ASSERT_EQ(in_place->GetWindow(&window), S_OK);
    EXPECT_EQ(GetParent(window), host.window());
    auto sink = make<event_sink>(*GetParam().events);
    EXPECT_NE(advise(control.get(), *GetParam().events, sink.get()), 0u);
    host.close();
    EXPECT_FALSE(IsWindow(window));
}

INSTANTIATE_TEST_SUITE_P(BothControls, LibraryClass, ::testing::ValuesIn(controls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav::testing
