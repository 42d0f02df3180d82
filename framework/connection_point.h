#pragma once
// One connection point of a control for one event interface, and the list of
// sinks advised on it. It lives inside its control and shares the control's
// reference count: whoever holds the point keeps the control.
//
// fire() may run host code that unadvises any sink, advises new ones or
// releases the control: it delivers to the sinks advised when it started that
// are still advised when their turn comes, and holds the control meanwhile.
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include "framework/com_ptr.h"
#include "framework/framework_entries.h"

#include <vector>

namespace tav {

class connection_point final : public entries<IConnectionPoint, connection_point> {
public:
    connection_point(IConnectionPointContainer& container, REFIID events) noexcept
        : container_(container), events_(events) {}
    connection_point(const connection_point&) = delete;
    connection_point& operator=(const connection_point&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return container_.AddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override { return container_.Release(); }

    HRESULT GetConnectionInterface(inside, IID* iid);
    HRESULT GetConnectionPointContainer(inside, IConnectionPointContainer** out);
    HRESULT Advise(inside, IUnknown* sink, DWORD* cookie);
    HRESULT Unadvise(inside, DWORD cookie);
    HRESULT EnumConnections(inside, IEnumConnections** out);

    const IID& events() const noexcept { return events_; }

    // Calls member (no arguments) on every advised sink. Failures of a sink
    // do not stop delivery to the others.
    void fire(DISPID member) noexcept;

    // Drops every sink (the control is going away).
    void disconnect_all() noexcept;

private:
    struct sink {
        DWORD cookie;
        com_ptr<IUnknown> advised;  // as the host gave it, for EnumConnections
        com_ptr<IDispatch> dispatch;
    };
    bool advised(DWORD cookie) const noexcept;

    IConnectionPointContainer& container_;
    IID events_;
    std::vector<sink> sinks_;
    DWORD next_cookie_ = 1;
};

}  // namespace tav
