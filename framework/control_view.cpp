// Drawing (IViewObject2), the control's own properties (IOleControl) and the
// persistence of nothing (the IPersist* interfaces accept and write nothing).
#include "framework/control_base.h"

#include "framework/twips.h"

namespace tav {

HRESULT control_base::Draw(inside, DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                           BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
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

HRESULT control_base::GetColorSet(inside, DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) {
    if (out) *out = nullptr;
    return S_FALSE;  // no particular colours
}

HRESULT control_base::SetAdvise(inside, DWORD aspects, DWORD flags, IAdviseSink* sink) {
    view_aspects_ = aspects;
    view_flags_ = flags;
    view_sink_ = com_ptr<IAdviseSink>::from(sink);
    return S_OK;
}

HRESULT control_base::GetAdvise(inside, DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = view_aspects_;
    if (flags) *flags = view_flags_;
    if (sink) *sink = view_sink_.copy().detach();
    return S_OK;
}

HRESULT control_base::GetExtent(inside in, DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    return GetExtent(in, aspect, size);
}

HRESULT control_base::GetControlInfo(inside, CONTROLINFO* info) {
    if (!info) return E_POINTER;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

HRESULT control_base::FreezeEvents(inside, BOOL freeze) {
    // Counted for the container's sake; the controls' one event carries no
    // data that a frozen container could lose, so it is delivered regardless.
    if (freeze)
        ++frozen_events_;
    else if (frozen_events_ > 0)
        --frozen_events_;
    return S_OK;
}

HRESULT control_base::GetClassID(inside, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = *class_.clsid;
    return S_OK;
}

HRESULT control_base::GetSizeMax(inside, ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
}

}  // namespace tav
