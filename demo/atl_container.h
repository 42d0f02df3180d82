#pragma once
// The system's ActiveX container, atl.dll's AtlAxWin, loaded at run time:
// a host window of ours becomes the control's site, and the control is created
// by ProgID, embedded and activated in place as any container would.
#include <windows.h>

#include "demo/com.h"

namespace tav::demo {

struct hosted_control {
    com_ptr<IUnknown> container;  // the site; it lets go of the control with its window
    com_ptr<IUnknown> control;
};

// Creates the control named by `progid` (or a braced CLSID) inside `window`.
HRESULT host_control(HWND window, const wchar_t* progid, hosted_control& out) noexcept;

}  // namespace tav::demo
