// The connection point of each control's event interface: advising,
// enumerating, and delivery that survives what host sinks do meanwhile.
#include "tests/container/controls.h"
#include "tests/container/event_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace tav::testing {
namespace {

class Events : public ::testing::TestWithParam<control_kind> {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
    const control_kind& kind() const { return GetParam(); }

    com_ptr<IUnknown> control = make_control<IUnknown>(GetParam());
    com_ptr<IConnectionPoint> point() {
        com_ptr<IConnectionPointContainer> container;
        control.query(container);
        com_ptr<IConnectionPoint> p;
        container->FindConnectionPoint(*kind().events, p.put());
        return p;
    }
    void fire_done() { base_of(kind(), control.get()).fire_event(1); }
};

// Answers IUnknown only: no way to deliver an event to it.
struct not_a_sink final : implements<not_a_sink, unguarded<IPersist>> {
    STDMETHODIMP GetClassID(CLSID*) noexcept override { return E_NOTIMPL; }
};

TEST_P(Events, AdviseHandsOutDistinctCookiesAndRefusesWhatCannotReceiveEvents) {
    auto p = point();
    auto a = make<event_sink>(*kind().events);
    auto b = make<event_sink>(*kind().events);
    DWORD first = 0;
    DWORD second = 0;
    ASSERT_EQ(p->Advise(a.get(), &first), S_OK);
    ASSERT_EQ(p->Advise(b.get(), &second), S_OK);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);

    DWORD cookie = 123;
    auto refused = make<not_a_sink>();
    EXPECT_EQ(p->Advise(refused.get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(p->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(p->Advise(a.get(), nullptr), E_POINTER);
    EXPECT_EQ(p->Unadvise(9999), CONNECT_E_NOCONNECTION);

    com_ptr<IConnectionPointContainer> back;
    ASSERT_EQ(p->GetConnectionPointContainer(back.put()), S_OK);
    com_ptr<IUnknown> identity;
    back->QueryInterface(IID_IUnknown, identity.put_void());
    EXPECT_EQ(identity.get(), control.get());
}

TEST_P(Events, EnumConnectionsListsTheSinksAdvisedWhenItWasMade) {
    auto p = point();
    auto a = make<event_sink>(*kind().events);
    DWORD cookie = 0;
    p->Advise(a.get(), &cookie);
    com_ptr<IEnumConnections> connections;
    ASSERT_EQ(p->EnumConnections(connections.put()), S_OK);
    p->Unadvise(cookie);  // the snapshot keeps it

    CONNECTDATA data[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, cookie);
    com_ptr<IUnknown> listed = com_ptr<IUnknown>::attach(data[0].pUnk);
    com_ptr<IUnknown> sink_identity;
    a->QueryInterface(IID_IUnknown, sink_identity.put_void());
    EXPECT_EQ(listed.get(), sink_identity.get());

    com_ptr<IEnumConnections> copy;
    ASSERT_EQ(connections->Clone(copy.put()), S_OK);
    EXPECT_EQ(copy->Next(1, data, nullptr), S_FALSE);  // the clone starts where the original stood
    ASSERT_EQ(connections->Reset(), S_OK);
    EXPECT_EQ(connections->Skip(1), S_OK);
    EXPECT_EQ(connections->Skip(1), S_FALSE);
}

TEST_P(Events, HoldingTheConnectionPointKeepsTheControl) {
    const long objects = module::count();
    auto p = point();
    control.reset();
    EXPECT_EQ(module::count(), objects);
    IID iid{};
    EXPECT_EQ(p->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, *kind().events);
    p.reset();
    EXPECT_EQ(module::count(), objects - 1);
}

TEST_P(Events, ASinkMayUnadviseItselfOrALaterSinkWhileDoneIsDelivered) {
    auto first = make<event_sink>(*kind().events);
    auto second = make<event_sink>(*kind().events);
    auto third = make<event_sink>(*kind().events);
    const DWORD first_cookie = advise(control.get(), *kind().events, first.get());
    advise(control.get(), *kind().events, second.get());
    const DWORD third_cookie = advise(control.get(), *kind().events, third.get());
    IUnknown* raw = control.get();
    first->on_event = [&] {
        unadvise(raw, *kind().events, first_cookie);
        unadvise(raw, *kind().events, third_cookie);
        first.reset();  // the host drops its own sink too
    };

    fire_done();
    EXPECT_FALSE(first);
    EXPECT_EQ(second->received, 1);
    EXPECT_EQ(third->received, 0);  // unadvised before its turn

    fire_done();
    EXPECT_EQ(second->received, 2);
    EXPECT_EQ(third->received, 0);
}

TEST_P(Events, ASinkAdvisedDuringDoneHearsOnlyTheNextOne) {
    auto late = make<event_sink>(*kind().events);
    auto first = make<event_sink>(*kind().events);
    advise(control.get(), *kind().events, first.get());
    IUnknown* raw = control.get();
    first->on_event = [&] {
        if (first->received == 1) advise(raw, *kind().events, late.get());
    };
    fire_done();
    EXPECT_EQ(late->received, 0);
    fire_done();
    EXPECT_EQ(late->received, 1);
}

TEST_P(Events, ASinkThatReleasesTheLastReferenceDuringDoneDoesNotEndDelivery) {
    auto leaving = make<event_sink>(*kind().events);
    auto staying = make<event_sink>(*kind().events);
    advise(control.get(), *kind().events, leaving.get());
    advise(control.get(), *kind().events, staying.get());
    const long objects = module::count();
    control_base& fired = base_of(kind(), control.get());
    leaving->on_event = [&] { control.reset(); };
    fired.fire_event(1);
    EXPECT_EQ(staying->received, 1);
    EXPECT_EQ(module::count(), objects - 1);
}

INSTANTIATE_TEST_SUITE_P(BothControls, Events, ::testing::Values(reg_tav, ver_tav),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav::testing
