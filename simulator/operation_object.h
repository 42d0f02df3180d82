#pragma once
// EnrollmentOp and VerifyCaptureOp: the same operation under two class and
// interface identifiers, each sending events of its own source interface.
// The start call ("Start") and the priority call ("Priority") are logged; a
// start plays the AutoPlay script, if one is set, else the next clause of the
// described play (described_start.h), if there is one.
#include "sdk/identifiers.h"
#include "sdk/interfaces.h"
#include "simulator/connection_point.h"
#include "simulator/named_dispatch.h"
#include "simulator/state.h"
#include "simulator/unused_slot.h"

namespace tav::sim {

// What an operation does, whichever interface it is reached through.
class operation_core {
public:
    operation_core(IUnknown& owner, IConnectionPointContainer& container, const IID& source);
    ~operation_core();
    operation_core(const operation_core&) = delete;
    operation_core& operator=(const operation_core&) = delete;

    // Its number in creation order, from 1.
    long number() const noexcept { return number_; }

    HRESULT start(const VARIANT& options, LONG* result) noexcept;
    HRESULT set_priority(LONG priority, LONG window, LONG* result) noexcept;
    HRESULT invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info) noexcept;

    connection_point& events() noexcept { return events_; }

private:
    live_object alive_;
    connection_point events_;
    long number_;
};

template <class Interface, const IID& source>
class operation_object final
    : public named_dispatch<operation_object<Interface, source>, Interface, IConnectionPointContainer> {
public:
    static constexpr member_name names[] = {{L"Start", 1}, {L"SetPriority", 2}};

    operation_object() : core_(*this->identity(), *this, source) {}

    TAV_SIM_UNUSED_SLOT(7)
    TAV_SIM_UNUSED_SLOT(8)
    STDMETHODIMP start(VARIANT options, LONG* result) noexcept override { return core_.start(options, result); }
    TAV_SIM_UNUSED_SLOT(10)
    STDMETHODIMP set_priority(LONG priority, LONG window, LONG* result) noexcept override {
        return core_.set_priority(priority, window, result);
    }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT*) noexcept override {
        return core_.invoke(id, flags, params, result, info);
    }

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) noexcept override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** out) noexcept override {
        return core_.events().find(riid, out);
    }

protected:
    void* query_more(REFIID riid) noexcept override {
        return riid == __uuidof(sdk::operation_base) ? static_cast<sdk::operation_base*>(this) : nullptr;
    }

private:
    operation_core core_;
};

using enrollment_object = operation_object<sdk::enrollment_op, sdk::diid_enrollment_events>;
using verify_capture_object = operation_object<sdk::verify_capture_op, sdk::diid_verify_capture_events>;

}  // namespace tav::sim
