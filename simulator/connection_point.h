#pragma once
// The connection point of an object that sends events of one source interface.
// It lives inside that object and shares its reference count. Advise and
// Unadvise are logged; an event reaches only the sinks connected at the
// moment it is delivered to each, so a sink taken off during an event gets
// nothing more.
#include <windows.h>

#include <ocidl.h>

#include "simulator/com/com_ptr.h"

#include <utility>
#include <vector>

namespace tav::sim {

class connection_point final : public IConnectionPoint {
public:
    connection_point(IUnknown& owner, IConnectionPointContainer& container, const IID& source) noexcept
        : owner_(owner), container_(container), source_(source) {}
    connection_point(const connection_point&) = delete;
    connection_point& operator=(const connection_point&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return owner_.AddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override { return owner_.Release(); }

    STDMETHODIMP GetConnectionInterface(IID* id) noexcept override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) noexcept override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) noexcept override;
    STDMETHODIMP Unadvise(DWORD cookie) noexcept override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) noexcept override;

    // IConnectionPointContainer::FindConnectionPoint of the owner.
    HRESULT find(REFIID riid, IConnectionPoint** out) noexcept;

    // Delivers event `id` with one argument; returns how many sinks got it.
    // The owner is kept alive meanwhile: a sink may release it.
    long fire(DISPID id, const VARIANT& argument) noexcept;

private:
    bool connected(DWORD cookie) const noexcept;

    IUnknown& owner_;
    IConnectionPointContainer& container_;
    IID source_;
    std::vector<std::pair<DWORD, com_ptr<IDispatch>>> sinks_;
    DWORD next_cookie_ = 1;
};

}  // namespace tav::sim
