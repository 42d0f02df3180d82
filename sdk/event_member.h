#pragma once
// A member reference with an event connection: whatever object it holds sends
// its events (of one source interface) to the owner's handlers. Storing another
// object, clearing it, or destroying the member disconnects from the object it
// held and releases it, so that object reaches no handler any more.
//
//   event_member<sdk::enrollment_op> op{sdk::diid_enrollment_events, identity(), {
//       event_handler::on_object(sdk::dispid_done, [this](IDispatch* t) { return op_Done(t); }),
//       event_handler::on_code(sdk::dispid_sample_quality, [this](LONG q) { return op_SampleQuality(q); }),
//   }};
//   TAV_RETURN_IF_FAILED(op.store(std::move(new_op)));
//
// `owner` is the owning object's identity: while a handler runs the owner holds
// a reference to itself, and a failing handler stops there, unseen by the SDK.
#include <windows.h>

#include "framework/com_ptr.h"
#include "sdk/event_connection.h"
#include "sdk/event_handler.h"

#include <initializer_list>
#include <utility>

namespace tav::sdk {

template <class Interface>
class event_member {
public:
    event_member(const IID& source, IUnknown* owner, std::initializer_list<event_handler> handlers = {})
        : connection_(source, owner, event_handlers(handlers)) {}
    event_member(const event_member&) = delete;
    event_member& operator=(const event_member&) = delete;
    ~event_member() { clear(); }

    // Disconnects from and releases the object held, then holds `object` and
    // connects to it. If connecting fails the member ends up empty.
    HRESULT store(com_ptr<Interface> object) noexcept {
        clear();
        if (!object) return S_OK;
        const HRESULT hr = connection_.connect(object.get());
        if (SUCCEEDED(hr)) object_ = std::move(object);
        return hr;
    }

    // Disconnects, then releases. Clearing an empty member is no error.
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
