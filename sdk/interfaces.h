#pragma once
// The fingerprint SDK's interfaces as the controls call them, declared by slot.
// Every interface is dual (derives from IDispatch, slots 0-6), so slot 7 is the
// first method of its own. Slots the controls never call are placeholders:
// they keep the called methods at their exact slot on both architectures and
// must never be called (their real signatures are unknown).
#include <windows.h>

#include <oaidl.h>

namespace tav::sdk {

#define TAV_SDK_UNUSED_SLOT(n) virtual HRESULT STDMETHODCALLTYPE reserved_##n() = 0

// A collection of the attached readers; enumerated through DISPID_NEWENUM.
struct reader_list : IDispatch {};

struct reader_entry : IDispatch {
    TAV_SDK_UNUSED_SLOT(7);
    TAV_SDK_UNUSED_SLOT(8);
    TAV_SDK_UNUSED_SLOT(9);
    // Slot 10: the reader's serial number.
    virtual HRESULT STDMETHODCALLTYPE serial(BSTR* out) = 0;
};

// What both capture operations carry at the start of their function table.
struct operation_base : IDispatch {
    TAV_SDK_UNUSED_SLOT(7);
    TAV_SDK_UNUSED_SLOT(8);
    // Slot 9: starts (or restarts) the operation; `options` is optional.
    virtual HRESULT STDMETHODCALLTYPE start(VARIANT options, LONG* result) = 0;
    TAV_SDK_UNUSED_SLOT(10);
    // Slot 11: priority 1 to 3 and the window of the control asking; all 32-bit.
    virtual HRESULT STDMETHODCALLTYPE set_priority(LONG priority, LONG window, LONG* result) = 0;
};

struct enrollment_op : operation_base {};
struct verify_capture_op : operation_base {};

// The interface that carries the import call; the template interface begins
// with it. Call it through the template interface: the SDK need not answer
// QueryInterface for this identifier.
struct template_import : IDispatch {
    TAV_SDK_UNUSED_SLOT(7);
    TAV_SDK_UNUSED_SLOT(8);
    TAV_SDK_UNUSED_SLOT(9);
    TAV_SDK_UNUSED_SLOT(10);
    TAV_SDK_UNUSED_SLOT(11);
    // Slot 12: loads the template from its bytes (VT_ARRAY | VT_UI1), by value.
    virtual HRESULT STDMETHODCALLTYPE import_bytes(VARIANT bytes, LONG* result) = 0;
};

// A template; "Export" is called on it by name.
struct sdk_template : template_import {};

struct matcher : IDispatch {
    TAV_SDK_UNUSED_SLOT(7);
    // Slot 8: compares two templates. `verdict` is -1 for a match.
    virtual HRESULT STDMETHODCALLTYPE compare(sdk_template* reference, sdk_template* captured, VARIANT_BOOL* verdict,
                                              VARIANT* score, VARIANT* detail, LONG* first_zero, LONG* second_zero,
                                              LONG* result) = 0;
    TAV_SDK_UNUSED_SLOT(9);
    TAV_SDK_UNUSED_SLOT(10);
    TAV_SDK_UNUSED_SLOT(11);
    // Slot 12: the security level, a VT_R8.
    virtual HRESULT STDMETHODCALLTYPE set_security_level(VARIANT level) = 0;
};

#undef TAV_SDK_UNUSED_SLOT

}  // namespace tav::sdk

__CRT_UUID_DECL(tav::sdk::reader_list, 0xDE38EC80, 0x24E3, 0x11D3, 0x8B, 0x95, 0x00, 0x10, 0x4B, 0xB0, 0x56, 0xF7)
__CRT_UUID_DECL(tav::sdk::reader_entry, 0xAAADA241, 0x2282, 0x11D3, 0x8B, 0x93, 0x00, 0x10, 0x4B, 0xB0, 0x56, 0xF7)
__CRT_UUID_DECL(tav::sdk::operation_base, 0x7B868EA0, 0x1BA8, 0x11D4, 0x87, 0xDF, 0x00, 0x50, 0xDA, 0x19, 0x68, 0x53)
__CRT_UUID_DECL(tav::sdk::enrollment_op, 0x5F768A5D, 0x7897, 0x4371, 0xB6, 0xA2, 0x15, 0x42, 0xC1, 0x32, 0xE6, 0x89)
__CRT_UUID_DECL(tav::sdk::verify_capture_op, 0xEFF4B41B, 0x5BA3, 0x49E9, 0x89, 0xA0, 0x62, 0xA2, 0x6E, 0xDD, 0xC0, 0x38)
__CRT_UUID_DECL(tav::sdk::template_import, 0x7E208122, 0x1E18, 0x11D3, 0x8B, 0x44, 0x00, 0x90, 0x27, 0x07, 0x50, 0xC4)
__CRT_UUID_DECL(tav::sdk::sdk_template, 0x530E3D90, 0x1E9B, 0x11D3, 0x8B, 0x44, 0x00, 0x90, 0x27, 0x07, 0x50, 0xC4)
__CRT_UUID_DECL(tav::sdk::matcher, 0xB2E3D7A0, 0x349D, 0x11D3, 0x8B, 0x4E, 0x00, 0x90, 0x27, 0x07, 0x50, 0xC4)
