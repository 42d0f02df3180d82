#pragma once
// The IAccessible a control's window hands out for its client area: the
// control and its face's children as simple elements (child ids, no objects
// of their own), answered by accessible_view. Every method goes through the
// library's error boundary. Its IDispatch is oleacc's type information for
// IAccessible, loaded on first use; without it, late binding is not offered.
// Once disconnected, each method fails with RPC_E_DISCONNECTED, for callers in
// this apartment and for proxies elsewhere alike; it lives on, holding no part
// of the control, until its last client lets go. Its ABI is in
// accessible_entries.h; the members below are the bodies, each inside the
// boundary.
#include <windows.h>

#include <oleacc.h>
#include <oleidl.h>

#include "framework/accessible_entries.h"
#include "framework/accessible_view.h"
#include "framework/com_ptr.h"
#include "framework/implements.h"

namespace tav {

class accessible_object final : public implements<accessible_object, IAccessible, IOleWindow> {
public:
    accessible_object(face& surface, const accessible_layout& layout, HWND window) noexcept
        : view_(surface, layout, window) {}

    HWND window() const noexcept { return view_.connected() ? view_.window() : nullptr; }
    void disconnect() noexcept;

    // IDispatch
    HRESULT GetTypeInfoCount(inside, UINT* count);
    HRESULT GetTypeInfo(inside, UINT index, LCID, ITypeInfo** out);
    HRESULT GetIDsOfNames(inside, REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids);
    HRESULT Invoke(inside, DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argument_error);

    // IAccessible
    HRESULT get_accParent(inside, IDispatch** parent);
    HRESULT get_accChildCount(inside, LONG* count);
    HRESULT get_accChild(inside, VARIANT child, IDispatch** out);
    HRESULT get_accName(inside, VARIANT child, BSTR* name);
    HRESULT get_accValue(inside, VARIANT child, BSTR* value);
    HRESULT get_accDescription(inside, VARIANT child, BSTR* description);
    HRESULT get_accRole(inside, VARIANT child, VARIANT* role);
    HRESULT get_accState(inside, VARIANT child, VARIANT* state);
    HRESULT get_accHelp(inside, VARIANT child, BSTR* help);
    HRESULT get_accHelpTopic(inside, BSTR* file, VARIANT child, LONG* topic);
    HRESULT get_accKeyboardShortcut(inside, VARIANT child, BSTR* shortcut);
    HRESULT get_accFocus(inside, VARIANT* child);
    HRESULT get_accSelection(inside, VARIANT* children);
    HRESULT get_accDefaultAction(inside, VARIANT child, BSTR* action);
    HRESULT accSelect(inside, LONG flags, VARIANT child);
    HRESULT accLocation(inside, LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child);
    HRESULT accNavigate(inside, LONG direction, VARIANT start, VARIANT* end);
    HRESULT accHitTest(inside, LONG x, LONG y, VARIANT* child);
    HRESULT accDoDefaultAction(inside, VARIANT child);
    HRESULT put_accName(inside, VARIANT child, BSTR name);
    HRESULT put_accValue(inside, VARIANT child, BSTR value);

    // IOleWindow: how WindowFromAccessibleObject finds the window.
    HRESULT GetWindow(inside, HWND* window);
    HRESULT ContextSensitiveHelp(inside, BOOL);

private:
    ITypeInfo* type_info();

    accessible_view view_;
    com_ptr<ITypeInfo> type_info_;
    bool type_info_tried_ = false;
};

}  // namespace tav
