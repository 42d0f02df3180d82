#pragma once
// The IAccessible a control's window hands out for its client area: the
// control and its face's children as simple elements (child ids, no objects
// of their own), answered by accessible_view. Every method goes through the
// library's error boundary. Its IDispatch is oleacc's type information for
// IAccessible, loaded on first use; without it, late binding is not offered.
// Once disconnected, each method fails with RPC_E_DISCONNECTED, for callers in
// this apartment and for proxies elsewhere alike; it lives on, holding no part
// of the control, until its last client lets go.
#include <windows.h>

#include <oleacc.h>
#include <oleidl.h>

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
    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) noexcept override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override;
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argument_error) noexcept override;

    // IAccessible
    STDMETHODIMP get_accParent(IDispatch** parent) noexcept override;
    STDMETHODIMP get_accChildCount(LONG* count) noexcept override;
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) noexcept override;
    STDMETHODIMP get_accName(VARIANT child, BSTR* name) noexcept override;
    STDMETHODIMP get_accValue(VARIANT child, BSTR* value) noexcept override;
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* description) noexcept override;
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) noexcept override;
    STDMETHODIMP get_accState(VARIANT child, VARIANT* state) noexcept override;
    STDMETHODIMP get_accHelp(VARIANT child, BSTR* help) noexcept override;
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) noexcept override;
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) noexcept override;
    STDMETHODIMP get_accFocus(VARIANT* child) noexcept override;
    STDMETHODIMP get_accSelection(VARIANT* children) noexcept override;
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) noexcept override;
    STDMETHODIMP accSelect(LONG flags, VARIANT child) noexcept override;
    STDMETHODIMP accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) noexcept override;
    STDMETHODIMP accNavigate(LONG direction, VARIANT start, VARIANT* end) noexcept override;
    STDMETHODIMP accHitTest(LONG x, LONG y, VARIANT* child) noexcept override;
    STDMETHODIMP accDoDefaultAction(VARIANT child) noexcept override;
    STDMETHODIMP put_accName(VARIANT child, BSTR name) noexcept override;
    STDMETHODIMP put_accValue(VARIANT child, BSTR value) noexcept override;

    // IOleWindow: how WindowFromAccessibleObject finds the window.
    STDMETHODIMP GetWindow(HWND* window) noexcept override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) noexcept override;

private:
    ITypeInfo* type_info();

    accessible_view view_;
    com_ptr<ITypeInfo> type_info_;
    bool type_info_tried_ = false;
};

}  // namespace tav
