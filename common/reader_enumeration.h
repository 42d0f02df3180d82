#pragma once
// GetDeviceSerial for both controls: the serials of the readers attached now,
// one entry per reader in the order the SDK lists them, joined by "|". Each
// call makes a new reader list and keeps it in the control's member (the
// previous list is disconnected and released):
//
//   sdk::event_member<sdk::reader_list> myDevices{sdk::diid_reader_list_events, identity()};
//
//   HRESULT my_control::GetDeviceSerial(inside, BSTR* pRet) {
//       const auto alive = hold();
//       return device_serials(myDevices, pRet);
//   }
//
// On failure *pRet is null (the empty string) and carries nothing built so far.
#include <windows.h>

#include "sdk/event_member.h"
#include "sdk/interfaces.h"

#include <string>
#include <string_view>

namespace tav {

// A reader's entry: its serial from the second character on, at most 36 of
// them, so that a GUID in braces gives what lies inside the braces.
std::wstring_view serial_entry(std::wstring_view serial) noexcept;

// Appends an entry, after a "|" unless the text is still empty: entries A,
// empty, C give "A||C"; A, empty give "A|"; empty, B give "B".
void append_entry(std::wstring& text, std::wstring_view entry);

// A list that cannot be made leaves myDevices as it was; a failure after that
// leaves the new list in it.
HRESULT device_serials(sdk::event_member<sdk::reader_list>& myDevices, BSTR* pRet) noexcept;

}  // namespace tav
