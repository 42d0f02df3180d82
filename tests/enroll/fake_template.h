#pragma once
// A template object the simulated SDK does not make: its "Export" puts a
// value of the test's choosing into the caller's VARIANT (a text, nothing).
#include "framework/implements.h"  // make
#include "host_support/untyped_dispatch.h"
#include "framework/variant.h"

#include <string_view>

namespace tav::enroll {

class fake_template final : public host::untyped_dispatch<fake_template> {
public:
    explicit fake_template(unique_variant exported) noexcept : exported_(std::move(exported)) {}

    int exports = 0;

    static std::span<const host::dispatch_name> names() noexcept {
        static constexpr host::dispatch_name table[] = {{L"Export", 1}};
        return table;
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
