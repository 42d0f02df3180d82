// Both controls as a container makes them from the registered library: by
// programmatic identifier and by class identifier, through Wine's container.
#include "tests/support/atl_host.h"
#include "tests/container/event_sink.h"

#include <gtest/gtest.h>

#include <tavlayer.h>

#include <string>

namespace tav::testing {
namespace {

struct registered {
    const char* test_name;
    const wchar_t* name;
    const CLSID* clsid;
    const IID* events;
};

const registered names[] = {
    {"RegTavByProgId", L"tavlayer.RegTav", &CLSID_RegTav, &DIID___RegTav},
    {"VerTavByProgId", L"tavlayer.VerTav", &CLSID_VerTav, &DIID___VerTav},
    {"RegTavByClsid", L"{26552831-4D05-4ED3-B9F4-5D28FD32A0FD}", &CLSID_RegTav, &DIID___RegTav},
    {"VerTavByClsid", L"{B4BE6D2B-581F-4845-AB27-7CA3849F7DED}", &CLSID_VerTav, &DIID___VerTav},
};

class RegisteredHost : public ::testing::TestWithParam<registered> {
protected:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};

TEST_P(RegisteredHost, TheContainerMakesActivatesAndReleasesTheControl) {
    support::atl_host host(250, 180);
    ASSERT_TRUE(host.ready());
    com_ptr<IUnknown> control;
    ASSERT_EQ(host.create(GetParam().name, control), S_OK);
    ASSERT_TRUE(control);

    com_ptr<IPersist> persist;
    ASSERT_EQ(control.query(persist), S_OK);
    CLSID clsid{};
    persist->GetClassID(&clsid);
    EXPECT_EQ(clsid, *GetParam().clsid);

    com_ptr<IOleWindow> in_place;
    ASSERT_EQ(control.query(in_place), S_OK);
    HWND window = nullptr;
    ASSERT_EQ(in_place->GetWindow(&window), S_OK);
    EXPECT_EQ(GetParent(window), host.window());
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 250);
    EXPECT_EQ(client.bottom, 180);

    auto sink = make<event_sink>(*GetParam().events);
    EXPECT_NE(advise(control.get(), *GetParam().events, sink.get()), 0u);  // the container advised nothing itself

    host.close();
    EXPECT_FALSE(IsWindow(window));
}

INSTANTIATE_TEST_SUITE_P(ByName, RegisteredHost, ::testing::ValuesIn(names),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace tav::testing
