#include "framework/accessible_object.h"

#include "framework/bstr.h"
#include "framework/error.h"
#include "framework/oleacc_library.h"
#include "framework/variant.h"

namespace tav {
namespace {

// An out-parameter, emptied; a null one is an invalid argument.
template <class T>
T& out(T* p) {
    if (!p) throw hresult_error{E_INVALIDARG};
    *p = T{};
    return *p;
}
VARIANT& out(VARIANT* p) {
    if (!p) throw hresult_error{E_INVALIDARG};
    VariantInit(p);
    return *p;
}

// S_FALSE and no string for an empty text.
HRESULT give_text(std::wstring_view text, BSTR& out) {
    if (text.empty()) return S_FALSE;
    out = unique_bstr(text).detach();
    return S_OK;
}

HRESULT give_child(int child, VARIANT& out) {
    if (child < 0) return S_FALSE;  // VT_EMPTY: nothing there
    unique_variant::of_i4(child).detach_to(&out);
    return S_OK;
}

}  // namespace

void accessible_object::disconnect() noexcept {
    if (!view_.connected()) return;
    // Not CoDisconnectObject: a proxy cut off so reports "interface unknown"
    // under Wine, while one that still reaches the object hears from it that
    // it is disconnected. Its stub's references go when its client lets go.
    view_.disconnect();
    type_info_.reset();
}

ITypeInfo* accessible_object::type_info() {
    if (!type_info_tried_) {
        type_info_tried_ = true;
        const oleacc_library oleacc;
        oleacc.type_info(__uuidof(IAccessible), type_info_.put());
    }
    return type_info_.get();
}

HRESULT accessible_object::GetTypeInfoCount(inside, UINT* count) {
    out(count);
    view_.expect_connected();
    *count = type_info() ? 1 : 0;
    return S_OK;
}

HRESULT accessible_object::GetTypeInfo(inside, UINT index, LCID, ITypeInfo** info) {
    out(info);
    view_.expect_connected();
    if (index != 0) return DISP_E_BADINDEX;
    *info = com_ptr<ITypeInfo>::from(type_info()).detach();
    return *info ? S_OK : E_NOTIMPL;
}

HRESULT accessible_object::GetIDsOfNames(inside, REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    view_.expect_connected();
    ITypeInfo* info = type_info();
    return info ? DispGetIDsOfNames(info, names, count, ids) : E_NOTIMPL;
}

HRESULT accessible_object::Invoke(inside, DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argument_error) {
    view_.expect_connected();
    ITypeInfo* info = type_info();
    if (!info) return E_NOTIMPL;
    return DispInvoke(static_cast<IAccessible*>(this), info, member, flags, parameters, result, exception,
                      argument_error);
}

HRESULT accessible_object::get_accParent(inside, IDispatch** parent) {
    out(parent);
    const HWND window = view_.window();
    const oleacc_library oleacc;
    return oleacc.object_from_window(window, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                     reinterpret_cast<void**>(parent));
}

HRESULT accessible_object::get_accChildCount(inside, LONG* count) {
    out(count) = view_.child_count();
    return S_OK;
}

HRESULT accessible_object::get_accChild(inside, VARIANT child, IDispatch** out_child) {
    out(out_child);
    view_.child_of(child);
    return S_FALSE;  // simple elements: the caller keeps this object and the child id
}

HRESULT accessible_object::get_accName(inside, VARIANT child, BSTR* name) {
    return give_text(view_.name(view_.child_of(child)), out(name));
}

HRESULT accessible_object::get_accValue(inside, VARIANT child, BSTR* value) {
    return give_text(view_.value(view_.child_of(child)), out(value));
}

HRESULT accessible_object::get_accDescription(inside, VARIANT child, BSTR* description) {
    out(description);
    view_.child_of(child);
    return S_FALSE;
}

HRESULT accessible_object::get_accRole(inside, VARIANT child, VARIANT* role) {
    VARIANT& given = out(role);
    unique_variant::of_i4(view_.role(view_.child_of(child))).detach_to(&given);
    return S_OK;
}

HRESULT accessible_object::get_accState(inside, VARIANT child, VARIANT* state) {
    VARIANT& given = out(state);
    unique_variant::of_i4(view_.state(view_.child_of(child))).detach_to(&given);
    return S_OK;
}

HRESULT accessible_object::get_accHelp(inside, VARIANT child, BSTR* help) {
    out(help);
    view_.child_of(child);
    return S_FALSE;
}

HRESULT accessible_object::get_accHelpTopic(inside, BSTR* file, VARIANT child, LONG* topic) {
    out(file);
    out(topic);
    view_.child_of(child);
    return S_FALSE;
}

HRESULT accessible_object::get_accKeyboardShortcut(inside, VARIANT child, BSTR* shortcut) {
    out(shortcut);
    view_.child_of(child);
    return S_FALSE;
}

HRESULT accessible_object::get_accFocus(inside, VARIANT* child) {
    VARIANT& given = out(child);
    return give_child(GetFocus() == view_.window() ? CHILDID_SELF : -1, given);
}

HRESULT accessible_object::get_accSelection(inside, VARIANT* children) {
    out(children);
    view_.expect_connected();
    return S_FALSE;  // nothing on the face can be selected
}

HRESULT accessible_object::get_accDefaultAction(inside, VARIANT child, BSTR* action) {
    out(action);
    view_.child_of(child);
    return S_FALSE;
}

HRESULT accessible_object::accSelect(inside, LONG, VARIANT child) {
    view_.child_of(child);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT accessible_object::accLocation(inside, LONG* left, LONG* top, LONG* width, LONG* height,
                                       VARIANT child) {
    LONG& x = out(left);
    LONG& y = out(top);
    LONG& cx = out(width);
    LONG& cy = out(height);
    const RECT area = view_.location(view_.child_of(child));
    x = area.left;
    y = area.top;
    cx = area.right - area.left;
    cy = area.bottom - area.top;
    return S_OK;
}

HRESULT accessible_object::accNavigate(inside, LONG direction, VARIANT start, VARIANT* end) {
    VARIANT& given = out(end);
    return give_child(view_.navigate(view_.child_of(start), direction), given);
}

HRESULT accessible_object::accHitTest(inside, LONG x, LONG y, VARIANT* child) {
    VARIANT& given = out(child);
    return give_child(view_.child_at({x, y}), given);
}

HRESULT accessible_object::accDoDefaultAction(inside, VARIANT child) {
    view_.child_of(child);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT accessible_object::put_accName(inside, VARIANT, BSTR) {
    view_.expect_connected();
    return E_NOTIMPL;
}

HRESULT accessible_object::put_accValue(inside, VARIANT, BSTR) {
    view_.expect_connected();
    return E_NOTIMPL;
}

HRESULT accessible_object::GetWindow(inside, HWND* window) {
    out(window) = view_.window();
    return S_OK;
}

HRESULT accessible_object::ContextSensitiveHelp(inside, BOOL) {
    view_.expect_connected();
    return E_NOTIMPL;
}

}  // namespace tav
