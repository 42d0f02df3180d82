// Drawing (IViewObject2), the control's own properties (IOleControl) and the
// persistence of nothing (the IPersist* interfaces accept and write nothing).
#include "framework/control_base.h"

#include "framework/twips.h"

namespace tav {

STDMETHODIMP control_base::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                                BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) noexcept {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc) return E_INVALIDARG;
    RECT area{};
    if (bounds) {
        area = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    } else if (window_) {
        GetClientRect(window_, &area);  // in-place active: drawing into the window's own DC
    } else {
        return E_INVALIDARG;
    }
    face_->draw(dc, {area.left, area.top}, area, screen_twips_per_pixel());
    return S_OK;
}

STDMETHODIMP control_base::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) noexcept {
    if (out) *out = nullptr;
    return S_FALSE;  // no particular colours
}

STDMETHODIMP control_base::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) noexcept {
    view_aspects_ = aspects;
    view_flags_ = flags;
    view_sink_ = com_ptr<IAdviseSink>::from(sink);
    return S_OK;
}

STDMETHODIMP control_base::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) noexcept {
    if (aspects) *aspects = view_aspects_;
    if (flags) *flags = view_flags_;
    if (sink) *sink = view_sink_.copy().detach();
    return S_OK;
}

STDMETHODIMP control_base::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) noexcept {
    return GetExtent(aspect, size);
}

STDMETHODIMP control_base::GetControlInfo(CONTROLINFO* info) noexcept {
    if (!info) return E_POINTER;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP control_base::FreezeEvents(BOOL freeze) noexcept {
    // Counted for the container's sake; the controls' one event carries no
    // data that a frozen container could lose, so it is delivered regardless.
    if (freeze)
        ++frozen_events_;
    else if (frozen_events_ > 0)
        --frozen_events_;
    return S_OK;
}

STDMETHODIMP control_base::GetClassID(CLSID* clsid) noexcept {
    if (!clsid) return E_POINTER;
    *clsid = *class_.clsid;
    return S_OK;
}

STDMETHODIMP control_base::GetSizeMax(ULARGE_INTEGER* size) noexcept {
    if (!size) return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
}

}  // namespace tav
