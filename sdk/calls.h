#pragma once
// One typed call for each thing the controls ask of the fingerprint SDK. Each
// returns S_OK or the failure with its error information on the thread; an
// empty object where one is needed fails with the object-not-set error and
// calls nothing. Values the SDK hands back that nobody uses are dropped here.
#include <windows.h>

#include <oaidl.h>
#include <ocidl.h>

#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/variant.h"
#include "sdk/interfaces.h"

namespace tav::sdk {

// New objects of the SDK's classes, each through its default interface.
HRESULT create_reader_list(com_ptr<reader_list>& out) noexcept;
HRESULT create_enrollment_op(com_ptr<enrollment_op>& out) noexcept;
HRESULT create_verify_capture_op(com_ptr<verify_capture_op>& out) noexcept;
HRESULT create_template(com_ptr<sdk_template>& out) noexcept;
HRESULT create_matcher(com_ptr<matcher>& out) noexcept;

// The list's automation enumerator (DISPID_NEWENUM).
HRESULT enumerate_readers(reader_list* list, com_ptr<IEnumVARIANT>& out) noexcept;
// The next element as a ReaderEntry: S_OK with an entry, S_FALSE at the end
// (`out` empty), the type-mismatch error for an element that is no ReaderEntry.
HRESULT next_reader(IEnumVARIANT* readers, com_ptr<reader_entry>& out) noexcept;
HRESULT reader_serial(reader_entry* entry, unique_bstr& out) noexcept;

// Starts the operation, its optional argument left out.
HRESULT start(operation_base* op) noexcept;
// Passes priority and window on as they are; the caller decides which priorities to send.
HRESULT set_priority(operation_base* op, LONG priority, HWND window) noexcept;

// "Export" by name: `bytes` is emptied, then handed over by reference for the SDK to fill.
HRESULT export_template(IDispatch* template_object, unique_variant& bytes) noexcept;
// The import call, with `bytes` (VT_ARRAY | VT_UI1) by value.
HRESULT import_template(sdk_template* template_object, const VARIANT& bytes) noexcept;

HRESULT set_security_level(matcher* m, double level) noexcept;
// The compare call. `captured` may be empty: the SDK answers that itself.
// `verdict` is written by the SDK as it answers; `score` only when the call succeeds.
HRESULT compare(matcher* m, sdk_template* reference, sdk_template* captured, VARIANT_BOOL& verdict,
                unique_variant& score) noexcept;

// The sample's picture properties, by name.
HRESULT set_picture_orientation(IDispatch* sample, LONG orientation) noexcept;
HRESULT set_picture_width(IDispatch* sample, float pixels) noexcept;
HRESULT set_picture_height(IDispatch* sample, float pixels) noexcept;
// "Picture" as IPictureDisp. A value that is not an object, or an object without
// IPictureDisp, fails with the type-mismatch error. An empty object reference
// gives S_OK and an empty `out`.
HRESULT get_picture(IDispatch* sample, com_ptr<IPictureDisp>& out) noexcept;

}  // namespace tav::sdk
