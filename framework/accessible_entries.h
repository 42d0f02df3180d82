#pragma once
// The ABI of the accessible object (see boundary.h): IAccessible with its
// IDispatch, and IOleWindow, every method entering the boundary. IAccessible
// is the system's interface, not the library's type library's.
#include <windows.h>

#include <oleacc.h>
#include <oleidl.h>

#include "framework/framework_entries.h"

namespace tav {

template <class Impl>
class entries<IAccessible, Impl> : public dispatch_entries<Impl, IAccessible> {
public:
    TAV_ENTRY(get_accParent, (IDispatch * *parent), (parent))
    TAV_ENTRY(get_accChildCount, (LONG * count), (count))
    TAV_ENTRY(get_accChild, (VARIANT child, IDispatch** out), (child, out))
    TAV_ENTRY(get_accName, (VARIANT child, BSTR* name), (child, name))
    TAV_ENTRY(get_accValue, (VARIANT child, BSTR* value), (child, value))
    TAV_ENTRY(get_accDescription, (VARIANT child, BSTR* description), (child, description))
    TAV_ENTRY(get_accRole, (VARIANT child, VARIANT* role), (child, role))
    TAV_ENTRY(get_accState, (VARIANT child, VARIANT* state), (child, state))
    TAV_ENTRY(get_accHelp, (VARIANT child, BSTR* help), (child, help))
    TAV_ENTRY(get_accHelpTopic, (BSTR * file, VARIANT child, LONG* topic), (file, child, topic))
    TAV_ENTRY(get_accKeyboardShortcut, (VARIANT child, BSTR* shortcut), (child, shortcut))
    TAV_ENTRY(get_accFocus, (VARIANT * child), (child))
    TAV_ENTRY(get_accSelection, (VARIANT * children), (children))
    TAV_ENTRY(get_accDefaultAction, (VARIANT child, BSTR* action), (child, action))
    TAV_ENTRY(accSelect, (LONG flags, VARIANT child), (flags, child))
    TAV_ENTRY(accLocation, (LONG * left, LONG* top, LONG* width, LONG* height, VARIANT child),
              (left, top, width, height, child))
    TAV_ENTRY(accNavigate, (LONG direction, VARIANT start, VARIANT* end), (direction, start, end))
    TAV_ENTRY(accHitTest, (LONG x, LONG y, VARIANT* child), (x, y, child))
    TAV_ENTRY(accDoDefaultAction, (VARIANT child), (child))
    TAV_ENTRY(put_accName, (VARIANT child, BSTR name), (child, name))
    TAV_ENTRY(put_accValue, (VARIANT child, BSTR value), (child, value))
};

template <class Impl>
class entries<IOleWindow, Impl> : public ole_window_entries<Impl, IOleWindow> {};

}  // namespace tav
