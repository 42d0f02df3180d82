#pragma once
// The object an SDK object calls with its events: answers the source
// interface and IDispatch, and passes each event to the owner's handler for
// its dispatch identifier. It never hands a failure back to the SDK.
//
// The sink does not own its owner (that would be a cycle: owner -> member ->
// SDK object -> sink -> owner). It holds a plain pointer that the owner takes
// back with disown() before it goes away, and it keeps the owner alive only
// while a handler runs.
#include <windows.h>

#include <oaidl.h>

#include "framework/implements.h"
#include "sdk/event_handler.h"

namespace tav::sdk {

class event_sink final : public implements<event_sink, IDispatch> {
public:
    // `owner` is the owner's identity (AddRef/Release keep it alive); `handlers`
    // belongs to the owner and must stay unchanged until disown().
    event_sink(const IID& source, IUnknown* owner, const event_handlers* handlers) noexcept
        : source_(source), owner_(owner), handlers_(handlers) {}

    // After this no handler runs, whatever the SDK still sends.
    void disown() noexcept {
        owner_ = nullptr;
        handlers_ = nullptr;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) noexcept override;

protected:
    void* query_more(REFIID riid) noexcept override {
        return riid == source_ ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    IID source_;
    IUnknown* owner_;
    const event_handlers* handlers_;
};

}  // namespace tav::sdk
