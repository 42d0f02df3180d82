#pragma once
// What makes an object an ActiveX control: embedding (IOleObject), windowed
// in-place activation in the order Wine's container expects, drawing into any
// DC (IViewObject2), persistence of no properties, class information, error
// information and one connection point for its event interface. A control is
//   class my_control final : public control<my_control, _MyControl>
// and keeps its behaviour apart from this plumbing: it reaches its face through
// surface(), its window through window(), raises events through fire_event()
// and holds itself alive during a call through hold().
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>
#include <oleidl.h>

#include "framework/accessibility.h"
#include "framework/com_ptr.h"
#include "framework/connection_point.h"
#include "framework/control_class.h"
#include "framework/dispatch.h"
#include "framework/face.h"
#include "framework/gdi.h"
#include "framework/implements.h"
#include "framework/keep_alive.h"

#include <memory>

namespace tav {

// The status flags of a control on control_base, for its row: recompose on
// resize, can't link inside, inside-out, activate when visible, set client
// site first (the container hands over its site before anything else).
inline constexpr DWORD control_misc_status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                             OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
static_assert(control_misc_status == 0x20191);

// Everything of a control but IUnknown and its dual interface (control<> below).
class control_base
    : public interface_set<IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl, IViewObject2,
                           IPersistStreamInit, IPersistPropertyBag, IPersistStorage, IConnectionPointContainer,
                           IProvideClassInfo2, ISupportErrorInfo>,
      private face_observer {
public:
    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) noexcept override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) noexcept override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) noexcept override { return S_OK; }
    STDMETHODIMP Close(DWORD save_option) noexcept override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) noexcept override;
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) noexcept override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* active_site, LONG, HWND parent,
                        LPCRECT position) noexcept override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) noexcept override;
    STDMETHODIMP Update() noexcept override { return S_OK; }
    STDMETHODIMP IsUpToDate() noexcept override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) noexcept override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) noexcept override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) noexcept override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) noexcept override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) noexcept override;
    STDMETHODIMP Unadvise(DWORD cookie) noexcept override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) noexcept override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) noexcept override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) noexcept override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) noexcept override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() noexcept override;
    STDMETHODIMP UIDeactivate() noexcept override;
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) noexcept override;
    STDMETHODIMP ReactivateAndUndo() noexcept override { return INPLACE_E_NOTUNDOABLE; }
    STDMETHODIMP TranslateAccelerator(LPMSG) noexcept override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) noexcept override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) noexcept override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) noexcept override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) noexcept override { return S_OK; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) noexcept override;
    STDMETHODIMP OnMnemonic(MSG*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) noexcept override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL freeze) noexcept override;

    // IViewObject, IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) noexcept override;
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) noexcept override;
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) noexcept override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) noexcept override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) noexcept override;

    // IPersist and the three ways to persist nothing
    STDMETHODIMP GetClassID(CLSID* clsid) noexcept override;
    STDMETHODIMP IsDirty() noexcept override { return S_FALSE; }
    STDMETHODIMP InitNew() noexcept override { return S_OK; }
    STDMETHODIMP Load(IStream* stream) noexcept override { return stream ? S_OK : E_POINTER; }
    STDMETHODIMP Save(IStream* stream, BOOL) noexcept override { return stream ? S_OK : E_POINTER; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) noexcept override;
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog*) noexcept override { return bag ? S_OK : E_POINTER; }
    STDMETHODIMP Save(IPropertyBag* bag, BOOL, BOOL) noexcept override { return bag ? S_OK : E_POINTER; }
    STDMETHODIMP InitNew(IStorage* storage) noexcept override { return storage ? S_OK : E_POINTER; }
    STDMETHODIMP Load(IStorage* storage) noexcept override { return storage ? S_OK : E_POINTER; }
    STDMETHODIMP Save(IStorage* storage, BOOL) noexcept override { return storage ? S_OK : E_POINTER; }
    STDMETHODIMP SaveCompleted(IStorage*) noexcept override { return S_OK; }
    STDMETHODIMP HandsOffStorage() noexcept override { return S_OK; }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) noexcept override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** out) noexcept override;

    // IProvideClassInfo2, ISupportErrorInfo
    STDMETHODIMP GetClassInfo(ITypeInfo** out) noexcept override;
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) noexcept override;
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) noexcept override;

    // The face, for behaviour code and tests.
    face& surface() noexcept { return *face_; }
    // The control's own window while it is in-place active, else null.
    HWND window() const noexcept { return window_; }
    // Calls member on every sink of the event interface (see connection_point.h).
    void fire_event(DISPID member) noexcept { events_.fire(member); }
    // A reference to the control for the rest of the caller's scope:
    //   const auto alive = hold();
    keep_alive hold() noexcept { return keep_alive(identity()); }

protected:
    control_base(const control_class& row, const IID& dual, std::unique_ptr<face> surface) noexcept;
    ~control_base();  // by the control's own, the last reference gone

private:
    void face_changed(const twips_rect& area, int inset) noexcept override;

    HRESULT activate_in_place(IOleClientSite* active_site, bool ui_activate) noexcept;
    HRESULT create_window(HWND parent, const RECT& position, const RECT& clip) noexcept;
    void fit_window(const RECT& position, const RECT& clip) noexcept;
    void destroy_window() noexcept;
    HRESULT ui_activate() noexcept;
    friend LRESULT control_window_procedure(control_base&, HWND, UINT, WPARAM, LPARAM) noexcept;
    void paint(HWND window) noexcept;
    void window_destroyed(HWND window) noexcept;
    // The size it is drawn at on screen: the site's rectangle in place, else the extent.
    void own_size_in_pixels(float& width, float& height) const noexcept;
    // WM_PRINT and WM_PRINTCLIENT: the face as the window shows it, into the DC they give.
    LRESULT print(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    const control_class& class_;
    const IID& dual_;  // the default interface
    std::unique_ptr<face> face_;
    connection_point events_;
    SIZEL extent_;  // HIMETRIC
    com_ptr<IOleClientSite> client_site_;
    com_ptr<IOleInPlaceSite> in_place_site_;
    com_ptr<IOleInPlaceFrame> frame_;         // while UI-active
    com_ptr<IOleInPlaceUIWindow> document_;  // while UI-active
    com_ptr<IOleAdviseHolder> ole_advise_;
    com_ptr<IAdviseSink> view_sink_;
    DWORD view_aspects_ = 0;
    DWORD view_flags_ = 0;
    HWND window_ = nullptr;
    // The scale of the window's last paint: where its elements are on screen.
    twips_per_pixel painted_scale_{0.0f, 0.0f};
    back_buffer buffer_;  // while the window exists
    bool ui_active_ = false;
    LONG frozen_events_ = 0;
    control_accessibility accessibility_;  // after face_: it reads the face
};

// A control with the dual interface Dual (its default interface), on one
// IUnknown with the control framework's interfaces.
template <class Derived, class Dual>
class control : public implements<Derived, control_base, dual_dispatch<Derived, Dual>> {
protected:
    control(const control_class& row, std::unique_ptr<face> surface) noexcept
        : implements<Derived, control_base, dual_dispatch<Derived, Dual>>(row, __uuidof(Dual), std::move(surface)) {}
};

}  // namespace tav
