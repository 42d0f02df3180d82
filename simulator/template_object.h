#pragma once
// SdkTemplate: empty when made through its class, filled by the import call
// (or made filled, for the Done event). It answers its own interface, and the
// one that carries the import call only when the controller asks it to (the
// SDK does not promise that); "Export" and "Import" are also reachable by name.
#include "sdk/interfaces.h"
#include "simulator/named_dispatch.h"
#include "simulator/state.h"
#include "simulator/unused_slot.h"

#include <optional>
#include <vector>

namespace tav::sim {

class template_object final : public named_dispatch<template_object, sdk::sdk_template> {
public:
    static constexpr member_name names[] = {{L"Export", 1}, {L"Import", 2}};

    template_object();
    explicit template_object(long finger);
    ~template_object() override;

    // The template behind an interface pointer, if it is one of ours.
    static template_object* of(const sdk::sdk_template* candidate) noexcept;
    // The finger it holds; nothing while it is empty.
    std::optional<long> finger() const noexcept { return finger_; }

    TAV_SIM_UNUSED_SLOT(7)
    TAV_SIM_UNUSED_SLOT(8)
    TAV_SIM_UNUSED_SLOT(9)
    TAV_SIM_UNUSED_SLOT(10)
    TAV_SIM_UNUSED_SLOT(11)
    STDMETHODIMP import_bytes(VARIANT bytes, LONG* result) noexcept override;

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT* bad_argument) noexcept override;

protected:
    void* query_more(REFIID riid) noexcept override;

private:
    HRESULT export_to(const VARIANT* target, EXCEPINFO* info) noexcept;

    live_object alive_;
    std::optional<long> finger_;
};

// An object that is something, but no template (Done of finger -2).
class not_a_template final : public named_dispatch<not_a_template, IDispatch> {
public:
    static constexpr std::span<const member_name> names{};
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    live_object alive_;
};

}  // namespace tav::sim
