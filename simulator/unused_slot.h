#pragma once
// Slots of the SDK's interfaces that the controls never call: present so the
// called ones sit where they belong, answering E_NOTIMPL if anyone tries.
#define TAV_SIM_UNUSED_SLOT(n) \
    STDMETHODIMP reserved_##n() noexcept override { return E_NOTIMPL; }
