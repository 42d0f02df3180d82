#pragma once
// One object's event connection: a fresh sink advised to the object's
// connection point for one source interface, and taken back again.
#include <windows.h>

#include <ocidl.h>

#include "framework/com_ptr.h"
#include "sdk/event_handler.h"
#include "sdk/event_sink.h"

namespace tav::sdk {

class event_connection {
public:
    event_connection(const IID& source, IUnknown* owner, event_handlers handlers)
        : source_(source), owner_(owner), handlers_(std::move(handlers)) {}
    event_connection(const event_connection&) = delete;
    event_connection& operator=(const event_connection&) = delete;
    ~event_connection() { disconnect(); }

    // Connects to `object`, after ending any previous connection. On failure
    // nothing stays connected.
    HRESULT connect(IUnknown* object) noexcept;
    // Ends the connection (none is no error). The old sink runs no handler
    // afterwards, even for an event the SDK delivers late.
    void disconnect() noexcept;

private:
    IID source_;
    IUnknown* owner_;
    const event_handlers handlers_;
    com_ptr<IConnectionPoint> point_;
    com_ptr<event_sink> sink_;
    DWORD cookie_ = 0;
};

}  // namespace tav::sdk
