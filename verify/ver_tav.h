#pragma once
// The verification control VerTav: its members and handlers (the behaviour)
// on top of the control framework (embedding, dispatch, the Done connection
// point) and its face (ver_tav_face.h).
#include "framework/control_base.h"
#include "framework/dispatch.h"

#include <tavlayer.h>

namespace tav::verify {

// Makes a new VerTav and answers riid on it (the class object's maker).
HRESULT create_ver_tav(REFIID riid, void** out) noexcept;

class ver_tav final : public control_base, public dual_dispatch<ver_tav, _VerTav> {
public:
    ver_tav();

    // One IUnknown for C++ callers too (the dual interface forwards to it).
    using control_base::AddRef;
    using control_base::QueryInterface;
    using control_base::Release;

    // _VerTav
    STDMETHODIMP Create() noexcept override;
    STDMETHODIMP put_SetPriority(SHORT value) noexcept override;
    STDMETHODIMP Remove() noexcept override;
    STDMETHODIMP Run() noexcept override;
    STDMETHODIMP SetTemplate(BSTR* inphex) noexcept override;
    STDMETHODIMP Results(LONG* pRet) noexcept override;
    STDMETHODIMP SaveImage(BSTR* mpath) noexcept override;
    STDMETHODIMP Compare(BSTR* regtemp, DOUBLE* mscore, DOUBLE* slevel, LONG* pRet) noexcept override;
    STDMETHODIMP GetDeviceSerial(BSTR* pRet) noexcept override;

    // Raises Done (__VerTav) to every connected host sink; returns when they have run.
    void fire_done() noexcept { fire_event(DISPID___VerTav_Done); }

private:
    IDispatch* dual_interface() noexcept override { return static_cast<_VerTav*>(this); }
};

}  // namespace tav::verify
