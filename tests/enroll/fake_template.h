#pragma once
// A template object the simulated SDK does not make: its "Export" puts a
// value of the test's choosing into the caller's VARIANT (a text, nothing).
#include "framework/implements.h"
#include "framework/variant.h"

#include <string_view>

namespace tav::enroll {

class fake_template final : public implements<fake_template, IDispatch> {
public:
    explicit fake_template(unique_variant exported) noexcept : exported_(std::move(exported)) {}

    int exports = 0;

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override {
        if (count != 1 || names[0] != std::wstring_view(L"Export")) return DISP_E_UNKNOWNNAME;
        ids[0] = 1;
        return S_OK;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) noexcept override {
        if (id != 1) return DISP_E_MEMBERNOTFOUND;
        if (!params || params->cArgs != 1 || V_VT(&params->rgvarg[0]) != (VT_BYREF | VT_VARIANT))
            return DISP_E_TYPEMISMATCH;
        ++exports;
        VARIANT* target = V_VARIANTREF(&params->rgvarg[0]);
        VariantClear(target);
        return VariantCopy(target, const_cast<VARIANT*>(&exported_.get()));
    }

private:
    unique_variant exported_;
};

}  // namespace tav::enroll
