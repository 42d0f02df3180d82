// The exports of tavlayer.ocx called directly, without the registry: class
// objects for the two controls and no other class, and DllCanUnloadNow that
// follows the objects and locks alive.
#include "tests/support/built_library.h"

#include "framework/com_ptr.h"

#include <tavlayer.h>

#include <gtest/gtest.h>

namespace tav {
namespace {

using get_class_object = HRESULT STDAPICALLTYPE(REFCLSID, REFIID, void**);
using can_unload_now = HRESULT STDAPICALLTYPE();

class ClassObjects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(module);
        ASSERT_TRUE(get_class && can_unload);
    }
    void TearDown() override { CoUninitialize(); }

    com_ptr<IClassFactory> factory_of(const CLSID& clsid) {
        com_ptr<IClassFactory> factory;
        EXPECT_EQ(get_class(clsid, IID_IClassFactory, factory.put_void()), S_OK);
        return factory;
    }

    support::unique_module module{LoadLibraryW(support::built_library_path().c_str())};
    get_class_object* get_class = module.entry<get_class_object>("DllGetClassObject");
    can_unload_now* can_unload = module.entry<can_unload_now>("DllCanUnloadNow");
};

TEST_F(ClassObjects, AnyOtherClassIdentifierGetsClassNotAvailable) {
    for (const GUID* clsid : {&GUID_NULL, &LIBID_tavlayer, &IID__RegTav, &DIID___VerTav, &IID_IClassFactory}) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(get_class(*clsid, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(ClassObjects, EachControlsClassObjectMakesThatControl) {
    const struct {
        const CLSID& clsid;
        const IID& default_interface;
    } cases[] = {{CLSID_RegTav, IID__RegTav}, {CLSID_VerTav, IID__VerTav}};
    for (const auto& c : cases) {
        const auto factory = factory_of(c.clsid);
        ASSERT_TRUE(factory);
        com_ptr<IUnknown> object;
        ASSERT_EQ(factory->CreateInstance(nullptr, c.default_interface, object.put_void()), S_OK);
        com_ptr<IOleObject> embeddable;
        EXPECT_EQ(object.query(embeddable), S_OK);

        com_ptr<IUnknown> aggregated;
        EXPECT_EQ(factory->CreateInstance(object.get(), IID_IUnknown, aggregated.put_void()), CLASS_E_NOAGGREGATION);
        EXPECT_FALSE(aggregated);
    }
}

TEST_F(ClassObjects, CanUnloadOnlyWhenNoControlAndNoLockRemains) {
    EXPECT_EQ(can_unload(), S_OK);
    {
        const auto factory = factory_of(CLSID_RegTav);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    }
    EXPECT_EQ(can_unload(), S_FALSE);  // the lock outlives the class object
    EXPECT_EQ(factory_of(CLSID_RegTav)->LockServer(FALSE), S_OK);
    EXPECT_EQ(can_unload(), S_OK);

    for (const CLSID* clsid : {&CLSID_RegTav, &CLSID_VerTav}) {
        com_ptr<IUnknown> control;
        ASSERT_EQ(factory_of(*clsid)->CreateInstance(nullptr, IID_IUnknown, control.put_void()), S_OK);
        EXPECT_EQ(can_unload(), S_FALSE);  // the control outlives its class object
        control.reset();
        EXPECT_EQ(can_unload(), S_OK);
    }
}

// Held by a host without a lock (as a container keeps a class object to make
// the next control from): the library stays, or the host's pointer would
// lead into unloaded code.
TEST_F(ClassObjects, AClassObjectAHostHoldsWithoutALockKeepsTheLibraryFromUnloading) {
    for (const CLSID* clsid : {&CLSID_RegTav, &CLSID_VerTav}) {
        auto factory = factory_of(*clsid);
        ASSERT_TRUE(factory);
        EXPECT_EQ(can_unload(), S_FALSE);
        factory.reset();
        EXPECT_EQ(can_unload(), S_OK);
    }
}

}  // namespace
}  // namespace tav
