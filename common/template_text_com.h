#pragma once
// TemplateText on the controls' COM values: BSTR text, SAFEARRAY bytes.
// Each routine raises its failure (with error information) and leaves its
// output as it was; nothing partial is ever handed out.
#include "framework/bstr.h"
#include "framework/safearray.h"

#include <windows.h>

#include <oleauto.h>

namespace tav {

// A one-dimensional VT_UI1 array with any lower bound into a new text.
// Overflow past the 16-bit index limits; subscript out of range for an array
// that was never dimensioned (null, no bounds, no storage); type mismatch
// for anything but one dimension of bytes.
HRESULT bytes_to_hex(SAFEARRAY* bytes, unique_bstr& text) noexcept;

// The same for the VARIANT a template's export fills: VT_ARRAY | VT_UI1,
// also by reference or behind a VT_BYREF | VT_VARIANT. Anything else is a
// type mismatch.
HRESULT bytes_to_hex(const VARIANT& bytes, unique_bstr& text) noexcept;

// A text (a null BSTR is the empty text) into a new VT_UI1 array indexed
// from 0. Overflow for a text longer than 65,534 characters.
HRESULT hex_to_bytes(BSTR text, unique_safearray& bytes) noexcept;

}  // namespace tav
