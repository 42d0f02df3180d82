// Drawing (IViewObject2), the control's own properties (IOleControl) and the
// persistence of nothing (the IPersist* interfaces accept and write nothing).
#include "framework/control_base.h"

#include "framework/twips.h"

#include <algorithm>

namespace tav {

namespace {

// One side of the drawing against the same side of the control: the ratio,
// exactly 1 when they differ by less than one of the DC's units (the
// control's size in pixels is rarely whole).
float side_ratio(float drawn, float own) noexcept {
    if (!(own > 0.0f)) return 1.0f;
    const float difference = drawn - own;
    return difference > -1.0f && difference < 1.0f ? 1.0f : drawn / own;
}

// How many of the DC's units stand for one pixel of the control on screen
// when its own size is drawn into `bounds`. One ratio for both sides: a circle
// stays round and the label's font keeps its shape, and the side that gives
// the larger ratio fills its bounds, so a rectangle that is cut shorter on one
// side cuts the face off there instead of squeezing it.
float zoom_onto(const RECT& bounds, float own_width, float own_height) noexcept {
    const float width = static_cast<float>(bounds.right - bounds.left);
    const float height = static_cast<float>(bounds.bottom - bounds.top);
    if (!(width > 0.0f) || !(height > 0.0f)) return 1.0f;
    const float zoom = std::max(side_ratio(width, own_width), side_ratio(height, own_height));
    // Beyond these the bounds are no page or screen; the face is drawn at the limit.
    constexpr float smallest = 1.0f / 64, largest = 256.0f;
    return std::clamp(zoom, smallest, largest);
}

}  // namespace

void control_base::own_size_in_pixels(float& width, float& height) const noexcept {
    RECT site{};
    if (window_ && GetClientRect(window_, &site)) {
        // In place the site's rectangle is the size: the extent a container
        // sets may be wrong (Wine's is).
        width = static_cast<float>(site.right - site.left);
        height = static_cast<float>(site.bottom - site.top);
        return;
    }
    const twips_per_pixel screen = screen_twips_per_pixel();
    constexpr float twips_per_himetric = 1440.0f / 2540.0f;
    width = static_cast<float>(extent_.cx) * twips_per_himetric / screen.x;
    height = static_cast<float>(extent_.cy) * twips_per_himetric / screen.y;
}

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
    // The bounds are in the DC's own units, whatever the device (a printer's
    // page, a metafile, a bitmap many times the screen's size): the control's
    // size on screen is mapped onto them.
    float own_width = 0.0f;
    float own_height = 0.0f;
    own_size_in_pixels(own_width, own_height);
    const float zoom = zoom_onto(area, own_width, own_height);
    const twips_per_pixel screen = screen_twips_per_pixel();
    const twips_per_pixel scale = zoom == 1.0f ? screen : twips_per_pixel{screen.x / zoom, screen.y / zoom};
    face_->draw(dc, {area.left, area.top}, area, scale, zoom);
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
