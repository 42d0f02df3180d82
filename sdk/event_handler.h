#pragma once
// One handler of an SDK event, looked up by dispatch identifier. The event's
// one argument is converted and passed by value: an object as IDispatch (an
// empty reference as nullptr), a code as a 32-bit integer.
#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <vector>

namespace tav::sdk {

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

using event_handlers = std::vector<event_handler>;

}  // namespace tav::sdk
