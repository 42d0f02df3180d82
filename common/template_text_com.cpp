#include "common/template_text_com.h"

#include "common/template_text.h"
#include "framework/error.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace tav {
namespace {

HRESULT raise_status(codec_status status) noexcept {
    switch (status) {
    case codec_status::ok: return S_OK;
    case codec_status::overflow: return raise(error_kind::overflow);
    case codec_status::subscript_out_of_range: return raise(error_kind::subscript_out_of_range);
    }
    return raise(E_UNEXPECTED, L"Unexpected failure");
}

HRESULT out_of_memory() noexcept { return raise(E_OUTOFMEMORY, L"Out of memory"); }

// Elements of one byte that are VT_UI1, or that carry no type at all (a
// descriptor made by SafeArrayAllocDescriptor) and are no objects or strings.
bool holds_bytes(SAFEARRAY* a) noexcept {
    if (a->cbElements != 1) return false;
    VARTYPE element = VT_EMPTY;
    if (SUCCEEDED(SafeArrayGetVartype(a, &element))) return element == VT_UI1;
    constexpr USHORT typed = FADF_RECORD | FADF_HAVEIID | FADF_HAVEVARTYPE | FADF_BSTR | FADF_UNKNOWN |
                             FADF_DISPATCH | FADF_VARIANT;
    return (a->fFeatures & typed) == 0;
}

}  // namespace

HRESULT bytes_to_hex(SAFEARRAY* bytes, unique_bstr& text) noexcept {
    // No descriptor, or one that was never given bounds or storage.
    if (!bytes || bytes->cDims == 0 || !bytes->pvData) return raise(error_kind::subscript_out_of_range);
    if (bytes->cDims != 1 || !holds_bytes(bytes)) return raise(error_kind::type_mismatch);
    safearray_lock lock(bytes);
    if (FAILED(lock.status())) return describe_failure(lock.status());

    const SAFEARRAYBOUND bound = bytes->rgsabound[0];
    std::size_t length = 0;
    TAV_RETURN_IF_FAILED(raise_status(hex_length(bound.lLbound, bound.cElements, length)));
    unique_bstr result = unique_bstr::attach(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
    if (!result.get()) return out_of_memory();
    write_hex(std::span<const std::uint8_t>(lock.data<const std::uint8_t>(), bound.cElements), result.get());
    text = std::move(result);
    return S_OK;
}

HRESULT bytes_to_hex(const VARIANT& bytes, unique_bstr& text) noexcept {
    const VARIANT* value = &bytes;
    if (V_VT(value) == (VT_BYREF | VT_VARIANT)) {
        value = V_VARIANTREF(value);
        if (!value) return raise(error_kind::type_mismatch);
    }
    switch (V_VT(value)) {
    case VT_ARRAY | VT_UI1: return bytes_to_hex(V_ARRAY(value), text);
    case VT_BYREF | VT_ARRAY | VT_UI1: return bytes_to_hex(V_ARRAYREF(value) ? *V_ARRAYREF(value) : nullptr, text);
    default: return raise(error_kind::type_mismatch);
    }
}

HRESULT hex_to_bytes(BSTR text, unique_safearray& bytes) noexcept {
    const std::wstring_view units = unique_bstr::view_of(text);
    std::size_t count = 0;
    TAV_RETURN_IF_FAILED(raise_status(byte_count(units.size(), count)));

    unique_safearray result = unique_safearray::bytes(static_cast<ULONG>(count));
    if (!result) return out_of_memory();
    {
        safearray_lock lock(result.get());
        if (FAILED(lock.status())) return describe_failure(lock.status());
        read_hex(units, lock.data<std::uint8_t>());
    }
    bytes = std::move(result);
    return S_OK;
}

}  // namespace tav
