// Windowed in-place activation, in the order Wine's container (and others)
// expect: CanInPlaceActivate, OnInPlaceActivate, GetWindow, GetWindowContext,
// then a child window of the container's window at the position it gives.
#include "framework/control_base.h"

#include "framework/control_window.h"
#include "framework/error.h"
#include "framework/gdi.h"

namespace tav {

HRESULT control_base::DoVerb(inside in, LONG verb, LPMSG, IOleClientSite* active_site, LONG, HWND, LPCRECT) {
    const auto alive = hold();
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
            return activate_in_place(in, active_site, false);
        case OLEIVERB_UIACTIVATE:
            return activate_in_place(in, active_site, true);
        case OLEIVERB_HIDE:
            UIDeactivate(in);
            if (window_) ShowWindow(window_, SW_HIDE);
            return S_OK;
        case OLEIVERB_DISCARDUNDOSTATE:
            return S_OK;
        case OLEIVERB_OPEN:
            return OLEOBJ_S_CANNOT_DOVERB_NOW;
        default:
            return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

HRESULT control_base::activate_in_place(inside in, IOleClientSite* active_site, bool ui_activate_too) {
    if (!in_place_site_) {
        IOleClientSite* site = active_site ? active_site : client_site_.get();
        if (!site) return E_UNEXPECTED;
        com_ptr<IOleInPlaceSite> in_place;
        TAV_RETURN_IF_FAILED(site->QueryInterface(IID_IOleInPlaceSite, in_place.put_void()));
        const HRESULT can = in_place->CanInPlaceActivate();
        if (can != S_OK) return FAILED(can) ? can : OLE_E_NOT_INPLACEACTIVE;
        TAV_RETURN_IF_FAILED(in_place->OnInPlaceActivate());
        in_place_site_ = std::move(in_place);
    }
    if (!window_) {
        HWND parent = nullptr;
        com_ptr<IOleInPlaceFrame> frame;
        com_ptr<IOleInPlaceUIWindow> document;
        RECT position{};
        RECT clip{};
        OLEINPLACEFRAMEINFO frame_info{};
        frame_info.cb = sizeof(frame_info);
        HRESULT hr = in_place_site_->GetWindow(&parent);
        if (SUCCEEDED(hr))
            hr = in_place_site_->GetWindowContext(frame.put(), document.put(), &position, &clip, &frame_info);
        if (SUCCEEDED(hr)) hr = create_window(in, parent, position, clip);
        if (FAILED(hr)) {
            auto site = std::move(in_place_site_);
            site->OnInPlaceDeactivate();
            return hr;
        }
    }
    ShowWindow(window_, SW_SHOWNA);
    return ui_activate_too ? ui_activate(in) : S_OK;
}

HRESULT control_base::ui_activate(inside) {
    if (ui_active_) return S_OK;
    TAV_RETURN_IF_FAILED(in_place_site_->OnUIActivate());
    ui_active_ = true;
    RECT position{};
    RECT clip{};
    OLEINPLACEFRAMEINFO frame_info{};
    frame_info.cb = sizeof(frame_info);
    if (SUCCEEDED(in_place_site_->GetWindowContext(frame_.put(), document_.put(), &position, &clip, &frame_info))) {
        if (frame_) frame_->SetActiveObject(this, nullptr);
        if (document_) document_->SetActiveObject(this, nullptr);
    }
    SetFocus(window_);
    return S_OK;
}

HRESULT control_base::UIDeactivate(inside) {
    if (!ui_active_) return S_OK;
    const auto alive = hold();
    ui_active_ = false;
    if (auto document = std::move(document_)) document->SetActiveObject(nullptr, nullptr);
    if (auto frame = std::move(frame_)) frame->SetActiveObject(nullptr, nullptr);
    if (in_place_site_) in_place_site_->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT control_base::InPlaceDeactivate(inside in) {
    const auto alive = hold();
    UIDeactivate(in);
    destroy_window();
    if (auto site = std::move(in_place_site_)) site->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT control_base::GetWindow(inside, HWND* window) {
    if (!window) return E_POINTER;
    *window = window_;
    return window_ ? S_OK : E_FAIL;
}

HRESULT control_base::SetObjectRects(inside, LPCRECT position, LPCRECT clip) {
    if (!position || !clip) return E_POINTER;
    if (window_) fit_window(*position, *clip);
    return S_OK;
}

HRESULT control_base::create_window(inside, HWND parent, const RECT& position, const RECT& clip) {
    window_ = create_control_window(parent, position, *this);
    if (!window_) return raise(HRESULT_FROM_WIN32(GetLastError()), L"The control's window cannot be created");
    fit_window(position, clip);
    return S_OK;
}

void control_base::fit_window(const RECT& position, const RECT& clip) noexcept {
    SetWindowPos(window_, nullptr, position.left, position.top, position.right - position.left,
                 position.bottom - position.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Whatever the container clips off is not shown; the face itself never moves.
    RECT visible{};
    IntersectRect(&visible, &position, &clip);  // empty when they do not meet
    if (EqualRect(&visible, &position)) {
        SetWindowRgn(window_, nullptr, TRUE);
        return;
    }
    OffsetRect(&visible, -position.left, -position.top);
    unique_region region(CreateRectRgnIndirect(&visible));
    if (region && SetWindowRgn(window_, region.get(), TRUE)) static_cast<void>(region.detach());  // the window's now
}

void control_base::destroy_window() noexcept {
    if (!window_) return;
    HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
}

void control_base::face_changed(const twips_rect& area, int inset) noexcept {
    // Only what the change covers on screen; a window that has not painted
    // yet, or whose scale has changed since, is repainted whole (see paint).
    if (window_) {
        RECT pixels = to_pixels(area, {0, 0}, painted_scale_);
        InflateRect(&pixels, -inset, -inset);
        if (!IsRectEmpty(&pixels)) InvalidateRect(window_, &pixels, FALSE);
    }
    if (view_sink_) view_sink_->OnViewChange(DVASPECT_CONTENT, -1);
    accessibility_.element_changed(window_, area);
}

}  // namespace tav
