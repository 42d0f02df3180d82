// The control as an embedded object: its client site, extent, status flags and
// advise sinks (IOleObject).
#include "framework/control_base.h"

#include "framework/error.h"
#include "framework/twips.h"

namespace tav {

control_base::control_base(const control_class& row, const IID& dual, std::unique_ptr<face> surface) noexcept
    : class_(row),
      dual_(dual),
      face_(std::move(surface)),
      events_(*this, *row.events),
      extent_{twips_to_himetric(face_->width()), twips_to_himetric(face_->height())},
      accessibility_(*face_, row.accessible) {
    face_->set_observer(this);
}

control_base::~control_base() {
    // The last reference is gone, so no site is using the control any more:
    // tear down without calling back into one.
    face_->set_observer(nullptr);
    destroy_window();
    events_.disconnect_all();
}

HRESULT control_base::SetClientSite(inside in, IOleClientSite* site) {
    const auto alive = hold();
    if (!site) InPlaceDeactivate(in);
    client_site_ = com_ptr<IOleClientSite>::from(site);
    return S_OK;
}

HRESULT control_base::GetClientSite(inside, IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = client_site_.copy().detach();
    return S_OK;
}

HRESULT control_base::Close(inside in, DWORD) {
    const auto alive = hold();
    InPlaceDeactivate(in);
    if (ole_advise_) ole_advise_->SendOnClose();
    return S_OK;
}

HRESULT control_base::GetMoniker(inside, DWORD, DWORD, IMoniker** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT control_base::GetClipboardData(inside, DWORD, IDataObject** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT control_base::EnumVerbs(inside, IEnumOLEVERB** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return OleRegEnumVerbs(*class_.clsid, out);
}

HRESULT control_base::GetUserClassID(inside in, CLSID* clsid) { return GetClassID(in, clsid); }

HRESULT control_base::GetUserType(inside, DWORD form, LPOLESTR* type) {
    if (!type) return E_POINTER;
    *type = nullptr;
    return OleRegGetUserType(*class_.clsid, form, type);
}

HRESULT control_base::SetExtent(inside, DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // Only recorded: the window is sized by SetObjectRects, and on screen the
    // face never scales (a smaller control shows less of it). Out of place,
    // Draw maps this size onto its bounds.
    extent_ = *size;
    return S_OK;
}

HRESULT control_base::GetExtent(inside, DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *size = extent_;
    return S_OK;
}

HRESULT control_base::Advise(inside, IAdviseSink* sink, DWORD* cookie) {
    if (cookie) *cookie = 0;
    if (!sink || !cookie) return E_POINTER;
    if (!ole_advise_) TAV_RETURN_IF_FAILED(CreateOleAdviseHolder(ole_advise_.put()));
    return ole_advise_->Advise(sink, cookie);
}

HRESULT control_base::Unadvise(inside, DWORD cookie) {
    if (!ole_advise_) return OLE_E_NOCONNECTION;
    return ole_advise_->Unadvise(cookie);
}

HRESULT control_base::EnumAdvise(inside, IEnumSTATDATA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!ole_advise_) return S_OK;  // no connections: no enumerator
    return ole_advise_->EnumAdvise(out);
}

HRESULT control_base::GetMiscStatus(inside, DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    *status = class_.misc_status;
    return S_OK;
}

}  // namespace tav
