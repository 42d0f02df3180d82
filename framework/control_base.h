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
#include "framework/boundary.h"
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
    : public interface_set<control_base, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl,
                           IViewObject2, IPersistStreamInit, IPersistPropertyBag, IPersistStorage,
                           IConnectionPointContainer, IProvideClassInfo2, ISupportErrorInfo>,
      private face_observer {
public:
    // The interfaces' members, called by their entries<> (framework_entries.h):
    // inside the boundary alone, since only it makes an `inside`.

    // IOleObject
    HRESULT SetClientSite(inside, IOleClientSite* site);
    HRESULT GetClientSite(inside, IOleClientSite** site);
    HRESULT SetHostNames(inside, LPCOLESTR, LPCOLESTR) { return S_OK; }
    HRESULT Close(inside, DWORD save_option);
    HRESULT SetMoniker(inside, DWORD, IMoniker*) { return E_NOTIMPL; }
    HRESULT GetMoniker(inside, DWORD, DWORD, IMoniker** out);
    HRESULT InitFromData(inside, IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
    HRESULT GetClipboardData(inside, DWORD, IDataObject** out);
    HRESULT DoVerb(inside, LONG verb, LPMSG, IOleClientSite* active_site, LONG, HWND parent, LPCRECT position);
    HRESULT EnumVerbs(inside, IEnumOLEVERB** out);
    HRESULT Update(inside) { return S_OK; }
    HRESULT IsUpToDate(inside) { return S_OK; }
    HRESULT GetUserClassID(inside, CLSID* clsid);
    HRESULT GetUserType(inside, DWORD form, LPOLESTR* type);
    HRESULT SetExtent(inside, DWORD aspect, SIZEL* size);
    HRESULT GetExtent(inside, DWORD aspect, SIZEL* size);
    HRESULT Advise(inside, IAdviseSink* sink, DWORD* cookie);
    HRESULT Unadvise(inside, DWORD cookie);
    HRESULT EnumAdvise(inside, IEnumSTATDATA** out);
    HRESULT GetMiscStatus(inside, DWORD aspect, DWORD* status);
    HRESULT SetColorScheme(inside, LOGPALETTE*) { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    HRESULT GetWindow(inside, HWND* window);
    HRESULT ContextSensitiveHelp(inside, BOOL) { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate(inside);
    HRESULT UIDeactivate(inside);
    HRESULT SetObjectRects(inside, LPCRECT position, LPCRECT clip);
    HRESULT ReactivateAndUndo(inside) { return INPLACE_E_NOTUNDOABLE; }
    HRESULT TranslateAccelerator(inside, LPMSG) { return S_FALSE; }
    HRESULT OnFrameWindowActivate(inside, BOOL) { return S_OK; }
    HRESULT OnDocWindowActivate(inside, BOOL) { return S_OK; }
    HRESULT ResizeBorder(inside, LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
    HRESULT EnableModeless(inside, BOOL) { return S_OK; }

    // IOleControl
    HRESULT GetControlInfo(inside, CONTROLINFO* info);
    HRESULT OnMnemonic(inside, MSG*) { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(inside, DISPID) { return S_OK; }
    HRESULT FreezeEvents(inside, BOOL freeze);

    // IViewObject, IViewObject2
    HRESULT Draw(inside, DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                 BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR);
    HRESULT GetColorSet(inside, DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out);
    HRESULT Freeze(inside, DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
    HRESULT Unfreeze(inside, DWORD) { return E_NOTIMPL; }
    HRESULT SetAdvise(inside, DWORD aspects, DWORD flags, IAdviseSink* sink);
    HRESULT GetAdvise(inside, DWORD* aspects, DWORD* flags, IAdviseSink** sink);
    HRESULT GetExtent(inside, DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size);

    // IPersist and the three ways to persist nothing
    HRESULT GetClassID(inside, CLSID* clsid);
    HRESULT IsDirty(inside) { return S_FALSE; }
    HRESULT InitNew(inside) { return S_OK; }
    HRESULT Load(inside, IStream* stream) { return stream ? S_OK : E_POINTER; }
    HRESULT Save(inside, IStream* stream, BOOL) { return stream ? S_OK : E_POINTER; }
    HRESULT GetSizeMax(inside, ULARGE_INTEGER* size);
    HRESULT Load(inside, IPropertyBag* bag, IErrorLog*) { return bag ? S_OK : E_POINTER; }
    HRESULT Save(inside, IPropertyBag* bag, BOOL, BOOL) { return bag ? S_OK : E_POINTER; }
    HRESULT InitNew(inside, IStorage* storage) { return storage ? S_OK : E_POINTER; }
    HRESULT Load(inside, IStorage* storage) { return storage ? S_OK : E_POINTER; }
    HRESULT Save(inside, IStorage* storage, BOOL) { return storage ? S_OK : E_POINTER; }
    HRESULT SaveCompleted(inside, IStorage*) { return S_OK; }
    HRESULT HandsOffStorage(inside) { return S_OK; }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(inside, IEnumConnectionPoints** out);
    HRESULT FindConnectionPoint(inside, REFIID riid, IConnectionPoint** out);

    // IProvideClassInfo2, ISupportErrorInfo
    HRESULT GetClassInfo(inside, ITypeInfo** out);
    HRESULT GetGUID(inside, DWORD kind, GUID* guid);
    HRESULT InterfaceSupportsErrorInfo(inside, REFIID riid);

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

    HRESULT activate_in_place(inside, IOleClientSite* active_site, bool ui_activate);
    HRESULT create_window(inside, HWND parent, const RECT& position, const RECT& clip);
    void fit_window(const RECT& position, const RECT& clip) noexcept;
    void destroy_window() noexcept;
    HRESULT ui_activate(inside);
    friend LRESULT control_window_procedure(inside, control_base&, HWND, UINT, WPARAM, LPARAM);
    void paint(inside, HWND window);
    void window_destroyed(HWND window) noexcept;
    // The size it is drawn at on screen: the site's rectangle in place, else the extent.
    void own_size_in_pixels(float& width, float& height) const noexcept;
    // WM_PRINT and WM_PRINTCLIENT: the face as the window shows it, into the DC they give.
    LRESULT print(inside, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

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
