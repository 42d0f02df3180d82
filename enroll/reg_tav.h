#pragma once
// The enrollment control RegTav: its members and handlers (the behaviour) on
// top of the control framework (embedding, dispatch, the Done connection
// point) and its face (reg_tav_face.h).
#include "framework/control_base.h"
#include "framework/dispatch.h"

#include <tavlayer.h>

namespace tav::enroll {

// Makes a new RegTav and answers riid on it (the class object's maker).
HRESULT create_reg_tav(REFIID riid, void** out) noexcept;

class reg_tav final : public control_base, public dual_dispatch<reg_tav, _RegTav> {
public:
    reg_tav();

    // One IUnknown for C++ callers too (the dual interface forwards to it).
    using control_base::AddRef;
    using control_base::QueryInterface;
    using control_base::Release;

    // _RegTav
    STDMETHODIMP GetTemplate(BSTR* pRet) noexcept override;
    STDMETHODIMP Create() noexcept override;
    STDMETHODIMP Remove() noexcept override;
    STDMETHODIMP Run() noexcept override;
    STDMETHODIMP SetPriority(LONG* pPro) noexcept override;
    STDMETHODIMP GetDeviceSerial(BSTR* pRet) noexcept override;

    // Raises Done (__RegTav) to every connected host sink; returns when they have run.
    void fire_done() noexcept { fire_event(DISPID___RegTav_Done); }

private:
    IDispatch* dual_interface() noexcept override { return static_cast<_RegTav*>(this); }
};

}  // namespace tav::enroll
