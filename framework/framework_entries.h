#pragma once
// The ABI of each interface the framework serves (see boundary.h): every
// method final, entering the boundary, then calling the implementation's
// member of the same name with `inside` first. The chain of bases of an
// interface has its methods here too (IOleWindow's for both in-place
// interfaces, IPersist's for the three persistence interfaces).
#include <windows.h>

#include <docobj.h>
#include <oaidl.h>
#include <ocidl.h>
#include <oleidl.h>

#include "framework/boundary.h"

namespace tav {

// IDispatch's four methods on Base, an interface that derives from IDispatch.
template <class Impl, class Base>
class dispatch_entries : public Base {
public:
    TAV_ENTRY(GetTypeInfoCount, (UINT * count), (count))
    TAV_ENTRY(GetTypeInfo, (UINT index, LCID locale, ITypeInfo** out), (index, locale, out))
    TAV_ENTRY(GetIDsOfNames, (REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids),
              (riid, names, count, locale, ids))
    TAV_ENTRY(Invoke, (DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* arg_error),
              (member, riid, locale, flags, params, result, exception, arg_error))
};

template <class Impl>
class entries<IDispatch, Impl> : public dispatch_entries<Impl, IDispatch> {};

template <class Impl>
class entries<IClassFactory, Impl> : public IClassFactory {
public:
    TAV_ENTRY(CreateInstance, (IUnknown * outer, REFIID riid, void** out), (outer, riid, out))
    TAV_ENTRY(LockServer, (BOOL lock), (lock))
};

template <class Impl>
class entries<IConnectionPoint, Impl> : public IConnectionPoint {
public:
    TAV_ENTRY(GetConnectionInterface, (IID * iid), (iid))
    TAV_ENTRY(GetConnectionPointContainer, (IConnectionPointContainer * *out), (out))
    TAV_ENTRY(Advise, (IUnknown * sink, DWORD* cookie), (sink, cookie))
    TAV_ENTRY(Unadvise, (DWORD cookie), (cookie))
    TAV_ENTRY(EnumConnections, (IEnumConnections * *out), (out))
};

// The four methods of an enumerator interface Enum of Item.
template <class Impl, class Enum, class Item>
class enumerator_entries : public Enum {
public:
    TAV_ENTRY(Next, (ULONG count, Item* out, ULONG* fetched), (count, out, fetched))
    TAV_ENTRY(Skip, (ULONG count), (count))
    TAV_ENTRY(Reset, (), ())
    TAV_ENTRY(Clone, (Enum * *out), (out))
};
template <class Impl>
class entries<IEnumConnections, Impl> : public enumerator_entries<Impl, IEnumConnections, CONNECTDATA> {};
template <class Impl>
class entries<IEnumConnectionPoints, Impl>
    : public enumerator_entries<Impl, IEnumConnectionPoints, IConnectionPoint*> {};
template <class Impl>
class entries<IEnumOLEVERB, Impl> : public enumerator_entries<Impl, IEnumOLEVERB, OLEVERB> {};

template <class Impl>
class entries<IOleObject, Impl> : public IOleObject {
public:
    TAV_ENTRY(SetClientSite, (IOleClientSite * site), (site))
    TAV_ENTRY(GetClientSite, (IOleClientSite * *site), (site))
    TAV_ENTRY(SetHostNames, (LPCOLESTR application, LPCOLESTR document), (application, document))
    TAV_ENTRY(Close, (DWORD save_option), (save_option))
    TAV_ENTRY(SetMoniker, (DWORD which, IMoniker* moniker), (which, moniker))
    TAV_ENTRY(GetMoniker, (DWORD assign, DWORD which, IMoniker** out), (assign, which, out))
    TAV_ENTRY(InitFromData, (IDataObject * data, BOOL creation, DWORD reserved), (data, creation, reserved))
    TAV_ENTRY(GetClipboardData, (DWORD reserved, IDataObject** out), (reserved, out))
    TAV_ENTRY(DoVerb, (LONG verb, LPMSG message, IOleClientSite* active_site, LONG index, HWND parent,
                       LPCRECT position),
              (verb, message, active_site, index, parent, position))
    TAV_ENTRY(EnumVerbs, (IEnumOLEVERB * *out), (out))
    TAV_ENTRY(Update, (), ())
    TAV_ENTRY(IsUpToDate, (), ())
    TAV_ENTRY(GetUserClassID, (CLSID * clsid), (clsid))
    TAV_ENTRY(GetUserType, (DWORD form, LPOLESTR* type), (form, type))
    TAV_ENTRY(SetExtent, (DWORD aspect, SIZEL* size), (aspect, size))
    TAV_ENTRY(GetExtent, (DWORD aspect, SIZEL* size), (aspect, size))
    TAV_ENTRY(Advise, (IAdviseSink * sink, DWORD* cookie), (sink, cookie))
    TAV_ENTRY(Unadvise, (DWORD cookie), (cookie))
    TAV_ENTRY(EnumAdvise, (IEnumSTATDATA * *out), (out))
    TAV_ENTRY(GetMiscStatus, (DWORD aspect, DWORD* status), (aspect, status))
    TAV_ENTRY(SetColorScheme, (LOGPALETTE * palette), (palette))
};

template <class Impl, class Base>
class ole_window_entries : public Base {
public:
    TAV_ENTRY(GetWindow, (HWND * window), (window))
    TAV_ENTRY(ContextSensitiveHelp, (BOOL enter), (enter))
};

template <class Impl>
class entries<IOleInPlaceObject, Impl> : public ole_window_entries<Impl, IOleInPlaceObject> {
public:
    TAV_ENTRY(InPlaceDeactivate, (), ())
    TAV_ENTRY(UIDeactivate, (), ())
    TAV_ENTRY(SetObjectRects, (LPCRECT position, LPCRECT clip), (position, clip))
    TAV_ENTRY(ReactivateAndUndo, (), ())
};

template <class Impl>
class entries<IOleInPlaceActiveObject, Impl> : public ole_window_entries<Impl, IOleInPlaceActiveObject> {
public:
    TAV_ENTRY(TranslateAccelerator, (LPMSG message), (message))
    TAV_ENTRY(OnFrameWindowActivate, (BOOL active), (active))
    TAV_ENTRY(OnDocWindowActivate, (BOOL active), (active))
    TAV_ENTRY(ResizeBorder, (LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame), (border, window, frame))
    TAV_ENTRY(EnableModeless, (BOOL enable), (enable))
};

template <class Impl>
class entries<IOleControl, Impl> : public IOleControl {
public:
    TAV_ENTRY(GetControlInfo, (CONTROLINFO * info), (info))
    TAV_ENTRY(OnMnemonic, (MSG * message), (message))
    TAV_ENTRY(OnAmbientPropertyChange, (DISPID id), (id))
    TAV_ENTRY(FreezeEvents, (BOOL freeze), (freeze))
};

template <class Impl>
class entries<IViewObject2, Impl> : public IViewObject2 {
public:
    TAV_ENTRY(Draw, (DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* device, HDC target, HDC dc,
                     LPCRECTL bounds, LPCRECTL window_bounds, BOOL(STDMETHODCALLTYPE* go_on)(ULONG_PTR),
                     ULONG_PTR go_on_argument),
              (aspect, index, aspect_info, device, target, dc, bounds, window_bounds, go_on, go_on_argument))
    TAV_ENTRY(GetColorSet, (DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* device, HDC target,
                            LOGPALETTE** out),
              (aspect, index, aspect_info, device, target, out))
    TAV_ENTRY(Freeze, (DWORD aspect, LONG index, void* aspect_info, DWORD* freeze),
              (aspect, index, aspect_info, freeze))
    TAV_ENTRY(Unfreeze, (DWORD freeze), (freeze))
    TAV_ENTRY(SetAdvise, (DWORD aspects, DWORD flags, IAdviseSink* sink), (aspects, flags, sink))
    TAV_ENTRY(GetAdvise, (DWORD * aspects, DWORD* flags, IAdviseSink** sink), (aspects, flags, sink))
    TAV_ENTRY(GetExtent, (DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size),
              (aspect, index, device, size))
};

template <class Impl, class Base>
class persist_entries : public Base {
public:
    TAV_ENTRY(GetClassID, (CLSID * clsid), (clsid))
};

template <class Impl>
class entries<IPersist, Impl> : public persist_entries<Impl, IPersist> {};

template <class Impl>
class entries<IPersistStreamInit, Impl> : public persist_entries<Impl, IPersistStreamInit> {
public:
    TAV_ENTRY(IsDirty, (), ())
    TAV_ENTRY(Load, (IStream * stream), (stream))
    TAV_ENTRY(Save, (IStream * stream, BOOL clear_dirty), (stream, clear_dirty))
    TAV_ENTRY(GetSizeMax, (ULARGE_INTEGER * size), (size))
    TAV_ENTRY(InitNew, (), ())
};

template <class Impl>
class entries<IPersistPropertyBag, Impl> : public persist_entries<Impl, IPersistPropertyBag> {
public:
    TAV_ENTRY(InitNew, (), ())
    TAV_ENTRY(Load, (IPropertyBag * bag, IErrorLog* log), (bag, log))
    TAV_ENTRY(Save, (IPropertyBag * bag, BOOL clear_dirty, BOOL save_all), (bag, clear_dirty, save_all))
};

template <class Impl>
class entries<IPersistStorage, Impl> : public persist_entries<Impl, IPersistStorage> {
public:
    TAV_ENTRY(IsDirty, (), ())
    TAV_ENTRY(InitNew, (IStorage * storage), (storage))
    TAV_ENTRY(Load, (IStorage * storage), (storage))
    TAV_ENTRY(Save, (IStorage * storage, BOOL same_as_load), (storage, same_as_load))
    TAV_ENTRY(SaveCompleted, (IStorage * storage), (storage))
    TAV_ENTRY(HandsOffStorage, (), ())
};

template <class Impl>
class entries<IConnectionPointContainer, Impl> : public IConnectionPointContainer {
public:
    TAV_ENTRY(EnumConnectionPoints, (IEnumConnectionPoints * *out), (out))
    TAV_ENTRY(FindConnectionPoint, (REFIID riid, IConnectionPoint** out), (riid, out))
};

template <class Impl>
class entries<IProvideClassInfo2, Impl> : public IProvideClassInfo2 {
public:
    TAV_ENTRY(GetClassInfo, (ITypeInfo * *out), (out))
    TAV_ENTRY(GetGUID, (DWORD kind, GUID* guid), (kind, guid))
};

template <class Impl>
class entries<ISupportErrorInfo, Impl> : public ISupportErrorInfo {
public:
    TAV_ENTRY(InterfaceSupportsErrorInfo, (REFIID riid), (riid))
};

}  // namespace tav
