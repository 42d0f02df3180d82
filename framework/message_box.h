#pragma once
// The library's modal message box.
#include <windows.h>

#include <string_view>

namespace tav {

// The title every box of this library carries.
inline constexpr wchar_t message_box_title[] = L"tavlayer";

// Shows text with a MessageBox style (0: OK; 16: OK and the stop sign) and
// returns the button pressed once the user has closed the box. The box is
// modal to the top-level window that holds owner, or to nothing when owner is
// null. Returns 0 when no box could be shown.
int message_box(HWND owner, std::wstring_view text, UINT style) noexcept;

}  // namespace tav
