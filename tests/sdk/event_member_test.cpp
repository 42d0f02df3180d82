// Members with an event connection: the connection follows the object held,
// events reach the owner's handlers by dispatch identifier with their values,
// and nothing a handler does (fail, throw, release its owner, replace the
// object) reaches the SDK or breaks the delivery.
#include "fake_control.h"
#include "framework/class_object.h"
#include "sdk/calls.h"
#include "sdk/event_member.h"
#include "sdk/identifiers.h"
#include "simulator_session.h"

#include <olectl.h>

#include <functional>
#include <stdexcept>

namespace tav::test {
namespace {

using lines = std::vector<std::wstring>;

std::wstring text_of_guid(const GUID& id) {
    wchar_t text[40];
    StringFromGUID2(id, text, 40);
    return text;
}

class event_member_with_simulator : public simulator_session {
protected:
    void TearDown() override {
        control.reset();
        EXPECT_EQ(fake_enrollment_control::alive, 0);
        simulator_session::TearDown();
    }

    // A new operation stored in the control's op.
    void create() {
        com_ptr<sdk::enrollment_op> op;
        ASSERT_EQ(sdk::create_enrollment_op(op), S_OK);
        ASSERT_EQ(control->op.store(std::move(op)), S_OK);
    }

    LONG delivered() {
        LONG n = -1;
        sim->get_Delivered(&n);
        return n;
    }

    com_ptr<fake_enrollment_control> control = make<fake_enrollment_control>();
};

TEST_F(event_member_with_simulator, StoringConnectsToTheSourceInterfaceOfEachKindOfObject) {
    create();
    auto verifier = make<fake_verification_control>();
    com_ptr<sdk::verify_capture_op> capture;
    ASSERT_EQ(sdk::create_verify_capture_op(capture), S_OK);
    ASSERT_EQ(verifier->op.store(std::move(capture)), S_OK);
    com_ptr<sdk::reader_list> list;
    ASSERT_EQ(sdk::create_reader_list(list), S_OK);
    ASSERT_EQ(control->myDevices.store(std::move(list)), S_OK);
    EXPECT_EQ(take_log(), (lines{L"CreateEnrollmentOp", L"Advise " + text_of_guid(sdk::diid_enrollment_events),
                                 L"CreateVerifyCaptureOp", L"Advise " + text_of_guid(sdk::diid_verify_capture_events),
                                 L"CreateReaderList", L"Advise " + text_of_guid(sdk::diid_reader_list_events)}));
    verifier.reset();
    EXPECT_EQ(take_log(), lines{L"Unadvise " + text_of_guid(sdk::diid_verify_capture_events)});
}

TEST_F(event_member_with_simulator, EventsReachTheirHandlersWithTheirValues) {
    create();
    ASSERT_EQ(sim->RaiseSampleReady(), S_OK);
    EXPECT_EQ(delivered(), 1);
    ASSERT_EQ(sim->RaiseSampleQuality(3), S_OK);
    ASSERT_EQ(sim->RaiseError(-5), S_OK);
    ASSERT_EQ(sim->RaiseDone(7), S_OK);
    ASSERT_EQ(sim->RaiseDone(-1), S_OK);
    ASSERT_EQ(sim->RaiseDone(-2), S_OK);
    EXPECT_EQ(control->heard, (lines{L"SampleReady", L"SampleQuality 3", L"Error -5", L"Done " + template_hex(7),
                                     L"Done null", L"Done, no export"}));
}

TEST_F(event_member_with_simulator, ReplacingDisconnectsFromTheOldObjectAndReleasesIt) {
    create();
    com_ptr<sdk::enrollment_op> first = control->op.copy();  // kept alive here, to try to reach us
    create();
    EXPECT_EQ(take_log(), (lines{L"CreateEnrollmentOp", L"Advise " + text_of_guid(sdk::diid_enrollment_events),
                                 L"CreateEnrollmentOp", L"Unadvise " + text_of_guid(sdk::diid_enrollment_events),
                                 L"Advise " + text_of_guid(sdk::diid_enrollment_events)}));
    ASSERT_EQ(sim->Target(1), S_OK);
    ASSERT_EQ(sim->RaiseDone(1), S_OK);
    EXPECT_EQ(delivered(), 0);
    ASSERT_EQ(sim->Target(2), S_OK);
    ASSERT_EQ(sim->RaiseSampleQuality(2), S_OK);
    EXPECT_EQ(control->heard, lines{L"SampleQuality 2"});

    EXPECT_EQ(live(), 2);
    first.reset();
    EXPECT_EQ(live(), 1) << "the member no longer holds the first operation";
}

TEST_F(event_member_with_simulator, ClearingDisconnectsAndReleasesAndMayBeRepeated) {
    create();
    sim->ClearLog();
    control->op.clear();
    EXPECT_FALSE(control->op);
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(take_log(), lines{L"Unadvise " + text_of_guid(sdk::diid_enrollment_events)});
    control->op.clear();
    EXPECT_EQ(take_log(), lines{});
    ASSERT_EQ(sim->RaiseDone(1), sim::e_no_operation);
}

TEST_F(event_member_with_simulator, ReleasingTheOwnerDisconnectsAndReleasesEveryMember) {
    create();
    com_ptr<sdk::reader_list> list;
    ASSERT_EQ(sdk::create_reader_list(list), S_OK);
    ASSERT_EQ(control->myDevices.store(std::move(list)), S_OK);
    sim->ClearLog();
    control.reset();
    EXPECT_EQ(fake_enrollment_control::alive, 0);
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(take_log(), (lines{L"Unadvise " + text_of_guid(sdk::diid_reader_list_events),
                                 L"Unadvise " + text_of_guid(sdk::diid_enrollment_events)}));
}

TEST_F(event_member_with_simulator, EventsWithoutAHandlerAreIgnored) {
    create();
    for (LONG dispid : {2, 3, 7, 0, -1, DISPID_UNKNOWN}) {
        ASSERT_EQ(sim->Raise(dispid, unique_variant::of_i4(1).get()), S_OK);
        EXPECT_EQ(delivered(), 1);
    }
    EXPECT_EQ(control->heard, lines{});
}

TEST_F(event_member_with_simulator, ArgumentsAreConvertedToTheHandlersTypes) {
    create();
    unique_variant text_four;
    V_VT(text_four.put()) = VT_BSTR;
    V_BSTR(text_four.addr()) = SysAllocString(L"4");
    unique_variant no_number;
    V_VT(no_number.put()) = VT_BSTR;
    V_BSTR(no_number.addr()) = SysAllocString(L"four");
    unique_variant small;
    V_VT(small.put()) = VT_I2;
    V_I2(small.addr()) = -1;
    struct event {
        DISPID id;
        const VARIANT* argument;
        const wchar_t* heard;  // nullptr: the handler does not run
    };
    const unique_variant two = unique_variant::of_r8(2.0), five = unique_variant::of_i4(5), nothing,
                         no_object = unique_variant::of_dispatch(nullptr);
    const event events[] = {
        {sdk::dispid_sample_quality, &text_four.get(), L"SampleQuality 4"},
        {sdk::dispid_sample_quality, &two.get(), L"SampleQuality 2"},
        {sdk::dispid_sample_quality, &small.get(), L"SampleQuality -1"},
        {sdk::dispid_sample_quality, &no_number.get(), nullptr},
        {sdk::dispid_error, &five.get(), L"Error 5"},
        {sdk::dispid_done, &nothing.get(), L"Done null"},
        {sdk::dispid_done, &five.get(), nullptr},
        {sdk::dispid_sample_ready, &no_object.get(), L"SampleReady null"},
    };
    for (const event& e : events) {
        SCOPED_TRACE(e.id);
        control->heard.clear();
        ASSERT_EQ(sim->Raise(e.id, *e.argument), S_OK);
        EXPECT_EQ(control->heard, e.heard ? lines{e.heard} : lines{});
    }
}

TEST_F(event_member_with_simulator, TheOwnerOutlivesAHandlerThatReleasedIt) {
    create();
    int alive_in_handler = -1;
    control->inside_handler = [&] {
        control.reset();  // the host lets go of the control from inside its event
        alive_in_handler = fake_enrollment_control::alive;
        return S_OK;
    };
    ASSERT_EQ(sim->RaiseSampleQuality(0), S_OK);
    EXPECT_EQ(alive_in_handler, 1);
    EXPECT_EQ(fake_enrollment_control::alive, 0);
    EXPECT_EQ(live(), 0);
}

TEST_F(event_member_with_simulator, AHandlerThatReplacesTheOperationHearsNothingMoreFromTheOld) {
    create();
    com_ptr<sdk::enrollment_op> first = control->op.copy();
    control->inside_handler = [&] {
        control->inside_handler = nullptr;
        create();  // the host calls Create from inside its Done
        return S_OK;
    };
    ASSERT_EQ(sim->RaiseDone(3), S_OK);
    ASSERT_EQ(sim->Target(1), S_OK);
    ASSERT_EQ(sim->RaiseSampleQuality(1), S_OK);
    EXPECT_EQ(delivered(), 0);
    ASSERT_EQ(sim->Target(2), S_OK);
    ASSERT_EQ(sim->RaiseSampleQuality(6), S_OK);
    EXPECT_EQ(control->heard, (lines{L"Done " + template_hex(3), L"SampleQuality 6"}));
}

TEST_F(event_member_with_simulator, AFailingOrThrowingHandlerStopsThereAndLeavesNoErrorBehind) {
    create();
    int calls = 0;
    control->inside_handler = [&]() -> HRESULT {
        if (++calls == 1) return raise(error_kind::type_mismatch);
        throw std::runtime_error("inside a handler");
    };
    ASSERT_EQ(sim->RaiseSampleQuality(1), S_OK);
    EXPECT_EQ(error_description(), L"<none>");
    ASSERT_EQ(sim->RaiseSampleQuality(2), S_OK);
    EXPECT_EQ(error_description(), L"<none>");
    control->inside_handler = nullptr;
    ASSERT_EQ(sim->RaiseSampleQuality(3), S_OK);
    EXPECT_EQ(control->heard, (lines{L"SampleQuality 1", L"SampleQuality 2", L"SampleQuality 3"}));
}

// A strict stand-in for an SDK object, to see what the sink answers the SDK
// and what it does with an event that arrives after it was disconnected.
struct fake_source final : implements<fake_source, unguarded<IConnectionPointContainer, IConnectionPoint>> {
    com_ptr<IDispatch> sink;
    int advised = 0, unadvised = 0;
    std::function<void()> inside_unadvise;  // runs while the sink is still on the list
    HRESULT unadvise_answer = S_OK;          // a failure keeps the sink, as a faulty SDK might

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** out) noexcept override {
        if (riid != sdk::diid_verify_capture_events) return CONNECT_E_NOCONNECTION;
        *out = com_ptr<IConnectionPoint>::from(this).detach();
        return S_OK;
    }
    STDMETHODIMP GetConnectionInterface(IID*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer**) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IUnknown* events, DWORD* cookie) noexcept override {
        ++advised;
        *cookie = 77;
        return events->QueryInterface(sdk::diid_verify_capture_events, sink.put_void());
    }
    STDMETHODIMP Unadvise(DWORD cookie) noexcept override {
        ++unadvised;
        EXPECT_EQ(cookie, 77u);
        if (inside_unadvise) inside_unadvise();
        if (FAILED(unadvise_answer)) return unadvise_answer;
        sink.reset();
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) noexcept override { return E_NOTIMPL; }

    HRESULT send(DISPID id, const VARIANT* argument, IDispatch* to = nullptr) {
        VARIANT args[1];
        if (argument) args[0] = *argument;
        DISPPARAMS params{args, nullptr, argument ? 1u : 0u, 0};
        return (to ? to : sink.get())
            ->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
};

com_ptr<IConnectionPointContainer> container_of(const com_ptr<fake_source>& source) {
    return com_ptr<IConnectionPointContainer>::from(source.get());
}

TEST(event_sink, AnswersTheSourceInterfaceAndIDispatchOnly) {
    auto source = make<fake_source>();
    sdk::event_member<IConnectionPointContainer> member{sdk::diid_verify_capture_events, nullptr};
    ASSERT_EQ(member.store(container_of(source)), S_OK);
    ASSERT_TRUE(source->sink);
    com_ptr<IUnknown> unknown;
    com_ptr<IDispatch> dispatch;
    com_ptr<IPersist> other;
    EXPECT_EQ(source->sink.query(unknown), S_OK);
    EXPECT_EQ(source->sink.query(dispatch), S_OK);
    EXPECT_EQ(source->sink.query(other), E_NOINTERFACE);
}

TEST(event_sink, AnswersTheSdkWithSuccessWhateverTheHandlerDoes) {
    auto source = make<fake_source>();
    int runs = 0;
    sdk::event_member<IConnectionPointContainer> member{
        sdk::diid_verify_capture_events, nullptr,
        {sdk::event_handler::on_code(sdk::dispid_error, [&](LONG) -> HRESULT {
            if (++runs == 2) throw 42;
            return raise(error_kind::overflow);
        })}};
    ASSERT_EQ(member.store(container_of(source)), S_OK);
    const unique_variant code = unique_variant::of_i4(9);
    EXPECT_EQ(source->send(sdk::dispid_error, &code.get()), S_OK);      // handler failed
    EXPECT_EQ(source->send(sdk::dispid_error, &code.get()), S_OK);      // handler threw
    EXPECT_EQ(source->send(sdk::dispid_error, nullptr), S_OK);          // no argument
    EXPECT_EQ(source->send(sdk::dispid_done, &code.get()), S_OK);       // no handler
    EXPECT_EQ(runs, 2);
}

TEST(event_sink, AnEventDeliveredAfterDisconnectingRunsNoHandler) {
    for (const HRESULT unadvise_answer : {S_OK, CONNECT_E_NOCONNECTION}) {
        SCOPED_TRACE(unadvise_answer);
        auto source = make<fake_source>();
        source->unadvise_answer = unadvise_answer;
        int runs = 0;
        sdk::event_member<IConnectionPointContainer> member{
            sdk::diid_verify_capture_events, nullptr,
            {sdk::event_handler::on_code(sdk::dispid_sample_quality, [&](LONG) { return ++runs, S_OK; })}};
        ASSERT_EQ(member.store(container_of(source)), S_OK);
        com_ptr<IDispatch> late = source->sink.copy();  // an SDK that still holds the old sink
        member.clear();
        EXPECT_EQ(source->unadvised, 1);
        EXPECT_FALSE(member);
        const unique_variant code = unique_variant::of_i4(0);
        EXPECT_EQ(source->send(sdk::dispid_sample_quality, &code.get(), late.get()), S_OK);
        EXPECT_EQ(runs, 0);
    }
}

TEST(event_sink, EachStoredObjectGetsAFreshConnection) {
    auto source = make<fake_source>();
    sdk::event_member<IConnectionPointContainer> member{sdk::diid_verify_capture_events, nullptr};
    ASSERT_EQ(member.store(container_of(source)), S_OK);
    com_ptr<IDispatch> first = source->sink.copy();
    ASSERT_EQ(member.store(container_of(source)), S_OK);  // the same object again
    EXPECT_EQ(source->advised, 2);
    EXPECT_EQ(source->unadvised, 1);
    EXPECT_NE(source->sink.get(), first.get());
}

// Two connections in one owner, as a control holds its operation and its
// reader list; counted, so that a second destruction would show.
struct two_member_owner final : implements<two_member_owner, unguarded<IPersist>> {
    static inline int alive = 0;
    static inline int heard = 0;
    two_member_owner() { ++alive; }
    ~two_member_owner() override { --alive; }
    STDMETHODIMP GetClassID(CLSID*) noexcept override { return E_NOTIMPL; }

    static sdk::event_handler counting() {
        return sdk::event_handler::on_code(sdk::dispid_sample_quality, [](LONG) { return ++heard, S_OK; });
    }
    sdk::event_member<IConnectionPointContainer> first{sdk::diid_verify_capture_events, identity(), {counting()}};
    sdk::event_member<IConnectionPointContainer> second{sdk::diid_verify_capture_events, identity(), {counting()}};
};

TEST(event_sink, AnEventDuringTeardownReachesAHandlerOnlyWhileItsOwnerIsAlive) {
    two_member_owner::heard = 0;
    auto owner = make<two_member_owner>();
    auto a = make<fake_source>(), b = make<fake_source>();
    ASSERT_EQ(owner->first.store(container_of(a)), S_OK);
    ASSERT_EQ(owner->second.store(container_of(b)), S_OK);
    const unique_variant code = unique_variant::of_i4(1);
    // An SDK object that, being disconnected, sends on its own sink and on the other object's.
    b->inside_unadvise = [&] {
        b->send(sdk::dispid_sample_quality, &code.get());
        a->send(sdk::dispid_sample_quality, &code.get());
    };

    owner->second.clear();
    EXPECT_EQ(two_member_owner::heard, 1) << "only the other member, still connected, hears it";

    ASSERT_EQ(owner->second.store(container_of(b)), S_OK);
    owner.reset();  // second goes first (declared last): first is still connected meanwhile
    EXPECT_EQ(two_member_owner::heard, 1) << "no handler runs on an owner being destroyed";
    EXPECT_EQ(two_member_owner::alive, 0);
    EXPECT_EQ(a->unadvised, 1);
    EXPECT_EQ(b->unadvised, 2);
}

// A sink the SDK still holds once its owner has let go (a faulty Unadvise, an
// event being delivered on another thread) is the library's code: while it
// lives the library must not be unloaded, whatever else is gone.
TEST(event_sink, ASinkTheSdkStillHoldsKeepsTheLibraryFromUnloading) {
    ASSERT_EQ(can_unload_now(), S_OK) << "something else of the library is alive";
    com_ptr<IDispatch> kept;
    {
        auto source = make<fake_source>();
        source->unadvise_answer = CONNECT_E_NOCONNECTION;  // keeps its sink
        auto owner = make<two_member_owner>();
        ASSERT_EQ(owner->first.store(container_of(source)), S_OK);
        kept = source->sink.copy();  // as the SDK's other thread holds it
        owner.reset();
    }
    EXPECT_EQ(two_member_owner::alive, 0);
    EXPECT_EQ(can_unload_now(), S_FALSE);
    kept.reset();
    EXPECT_EQ(can_unload_now(), S_OK);
}

}  // namespace
}  // namespace tav::test
