#include "tests/script_host/arguments_object.h"

#include "tests/script_host/com_values.h"

namespace tav::script {
namespace {

enum : DISPID { id_item = DISPID_VALUE, id_count = 1, id_length = 2 };

constexpr host::dispatch_name table[] = {{L"Item", id_item}, {L"Count", id_count}, {L"Length", id_length}};

}  // namespace

std::span<const host::dispatch_name> arguments_object::names() noexcept { return table; }

STDMETHODIMP arguments_object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO* info, UINT*) noexcept {
    if (result) VariantInit(result);
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return DISP_E_MEMBERNOTFOUND;
    switch (id) {
        case id_count:
        case id_length:
            if (result) {
                V_VT(result) = VT_I4;
                V_I4(result) = static_cast<LONG>(arguments_.size());
            }
            return S_OK;
        case id_item: {
            unique_variant index;
            if (const HRESULT hr = argument_as(params, 0, VT_I4, index); FAILED(hr)) return hr;
            const LONG at = V_I4(&index.get());
            if (at < 0 || static_cast<size_t>(at) >= arguments_.size())
                return script_error(info, DISP_E_BADINDEX, L"Subscript out of range");
            if (result) {
                V_VT(result) = VT_BSTR;
                V_BSTR(result) = SysAllocStringLen(arguments_[at].data(), static_cast<UINT>(arguments_[at].size()));
                if (!V_BSTR(result)) {
                    V_VT(result) = VT_EMPTY;
                    return E_OUTOFMEMORY;
                }
            }
            return S_OK;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace tav::script
