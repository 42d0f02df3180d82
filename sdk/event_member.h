#pragma once
// A member reference with an event connection: whatever object it holds sends
// its events (of one source interface) to the owner's handlers.
//
//   event_member<sdk::enrollment_op> op{sdk::diid_enrollment_events, identity(), {
//       event_handler::on_object(sdk::dispid_done, [this](IDispatch* t) { return op_Done(t); }),
//       event_handler::on_code(sdk::dispid_sample_quality, [this](LONG q) { return op_SampleQuality(q); }),
//   }};
//   TAV_RETURN_IF_FAILED(op.store(std::move(new_op)));
//
// The whole lifetime of a connection:
// - store() advises a fresh sink on the object's connection point and keeps
//   both; if Advise fails, nothing is kept.
// - The sink points back at this member's handlers and the owner. store() of
//   another object, clear() and the destructor sever that pointer first, then
//   Unadvise, then release the object. An event the SDK delivers during or
//   after that (inside Unadvise, through a sink it kept) runs no handler.
// - While a handler runs the sink holds a reference to the owner, so the
//   handler may release the owner or store another object here.
// - A member goes only with its owner, so the first of an owner's members to
//   be destroyed severs the sinks of all of them: an event that the teardown
//   of one member's object delivers to another member (still connected,
//   declared earlier) is dropped too. The owner may declare its members, and
//   the state their handlers use, in any order.
// `owner` is the owning object's identity (null for none, as in tests: such a
// member stands alone). A failing or throwing handler stops there, unseen by
// the SDK.
#include <windows.h>

#include <oaidl.h>
#include <ocidl.h>

#include "framework/com_ptr.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tav::sdk {

// One handler of an SDK event, looked up by dispatch identifier. The event's
// one argument is converted and passed by value: an object as IDispatch (an
// empty reference as nullptr), a code as a 32-bit integer.
class event_handler {
public:
    using object_call = std::function<HRESULT(IDispatch*)>;
    using code_call = std::function<HRESULT(LONG)>;

    static event_handler on_object(DISPID id, object_call call) { return event_handler(id, std::move(call), {}); }
    static event_handler on_code(DISPID id, code_call call) { return event_handler(id, {}, std::move(call)); }

    DISPID id() const noexcept { return id_; }

    // Converts the argument and runs the handler. Returns the handler's status,
    // or the conversion's when the argument does not fit (the handler then
    // does not run). Exceptions from the handler become HRESULTs.
    HRESULT deliver(const DISPPARAMS& params) const noexcept;

private:
    event_handler(DISPID id, object_call on_object, code_call on_code)
        : id_(id), on_object_(std::move(on_object)), on_code_(std::move(on_code)) {}

    DISPID id_;
    object_call on_object_;
    code_call on_code_;
};

// The part of event_member that does not depend on the object's interface:
// the connection point, the cookie and the sink.
class event_connection {
public:
    event_connection(const IID& source, IUnknown* owner, std::initializer_list<event_handler> handlers);
    event_connection(const event_connection&) = delete;
    event_connection& operator=(const event_connection&) = delete;
    ~event_connection();

    // Connects to `object`, after ending any previous connection. On failure
    // nothing stays connected.
    HRESULT connect(IUnknown* object) noexcept;
    // Severs the sink, then unadvises it (none connected is no error).
    void disconnect() noexcept;
    // The owner is being destroyed: severs the sinks of all its connections,
    // this one's included, so none of its handlers runs any more.
    void owner_going() noexcept;

private:
    class sink;  // event_member.cpp

    // Every connection with an owner is on one list, so that owner_going()
    // finds its siblings.
    void enlist() noexcept;
    void unlist() noexcept;
    event_connection* next_ = nullptr;

    IID source_;
    IUnknown* owner_;
    const std::vector<event_handler> handlers_;  // never changes: a running handler stays valid
    com_ptr<IConnectionPoint> point_;
    com_ptr<sink> sink_;
    DWORD cookie_ = 0;
};

template <class Interface>
class event_member {
public:
    event_member(const IID& source, IUnknown* owner, std::initializer_list<event_handler> handlers = {})
        : connection_(source, owner, handlers) {}
    event_member(const event_member&) = delete;
    event_member& operator=(const event_member&) = delete;
    ~event_member() {
        connection_.owner_going();  // before any Unadvise below can call back
        clear();
    }

    // Disconnects from and releases the object held, then holds `object` and
    // connects to it. If connecting fails the member ends up empty.
    HRESULT store(com_ptr<Interface> object) noexcept {
        clear();
        if (!object) return S_OK;
        const HRESULT hr = connection_.connect(object.get());
        if (SUCCEEDED(hr)) object_ = std::move(object);
        return hr;
    }

    // Empty first (a handler run meanwhile sees no object), then disconnects,
    // then releases. Clearing an empty member is no error.
    void clear() noexcept {
        com_ptr<Interface> old = std::move(object_);
        connection_.disconnect();
    }

    Interface* get() const noexcept { return object_.get(); }
    Interface* operator->() const noexcept { return object_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(object_); }
    com_ptr<Interface> copy() const noexcept { return object_.copy(); }

private:
    com_ptr<Interface> object_;
    event_connection connection_;
};

}  // namespace tav::sdk
