#include "simulator/matcher_object.h"

#include "simulator/com/values.h"
#include "simulator/controller_interface.h"
#include "simulator/failure.h"
#include "simulator/log_text.h"
#include "simulator/template_object.h"

#include <cmath>
#include <string>

namespace tav::sim {
namespace {

std::wstring who(const sdk::sdk_template* t) {
    if (!t) return L"null";
    const template_object* known = template_object::of(t);
    if (!known) return L"foreign";
    if (!known->finger()) return L"empty";
    return L"finger:" + std::to_wstring(*known->finger());
}

std::wstring number_or_null(const LONG* value) { return value ? std::to_wstring(*value) : std::wstring(L"null"); }

}  // namespace

double match_score(bool same_finger, double level) noexcept {
    const double similarity = same_finger ? 97.0 : 6.0;
    const double score = similarity / (1.0 + std::exp((level - 6.0) / 2.5));
    return std::round(score * 100.0) / 100.0;
}

STDMETHODIMP matcher_object::compare(sdk::sdk_template* reference, sdk::sdk_template* captured,
                                     VARIANT_BOOL* verdict, VARIANT* score, VARIANT* detail, LONG* first_zero,
                                     LONG* second_zero, LONG* result) noexcept {
    try {
        the_state().record(L"Compare " + who(reference) + L" " + who(captured) + L" " + number_or_null(first_zero) +
                           L" " + number_or_null(second_zero));
    } catch (...) {
    }
    TAV_SIM_RETURN_IF_FAILED(prepared_failure(L"Compare"));
    if (!verdict || !score) return fail(E_POINTER, L"Compare needs places for the verdict and the score");
    if (!captured) return fail(e_no_captured_template, L"There is no captured template to compare");
    if (!reference) return fail(E_POINTER, L"There is no reference template to compare");
    const template_object* a = template_object::of(reference);
    const template_object* b = template_object::of(captured);
    if (!a || !b) return fail(E_INVALIDARG, L"The template does not come from this SDK");
    if (!a->finger() || !b->finger()) return fail(e_empty_template, L"The template holds no fingerprint");

    VariantClear(score);
    if (detail) VariantClear(detail);
    if (result) *result = 0;
    if (auto& prepared = the_state().next_compare) {
        *verdict = prepared->verdict;
        const HRESULT hr = VariantCopy(score, prepared->score.addr());
        prepared.reset();
        return FAILED(hr) ? fail(hr, L"Cannot copy the prepared score") : S_OK;
    }
    const bool same = *a->finger() == *b->finger();
    *verdict = same ? VARIANT_TRUE : VARIANT_FALSE;
    V_VT(score) = VT_R8;
    V_R8(score) = match_score(same, level_);
    return S_OK;
}

STDMETHODIMP matcher_object::set_security_level(VARIANT level) noexcept {
    try {
        the_state().record(L"SecurityLevel " + describe(level));
    } catch (...) {
    }
    TAV_SIM_RETURN_IF_FAILED(prepared_failure(L"SecurityLevel"));
    unique_variant value;
    if (FAILED(VariantChangeType(value.put(), &level, 0, VT_R8)) || !std::isfinite(V_R8(&value.get())))
        return fail(DISP_E_TYPEMISMATCH, L"The security level must be a number");
    level_ = V_R8(&value.get());
    return S_OK;
}

STDMETHODIMP matcher_object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO* info, UINT*) noexcept {
    if (result) VariantInit(result);
    if (id != 1) return DISP_E_MEMBERNOTFOUND;
    if (flags & DISPATCH_PROPERTYPUT) {
        const VARIANT* level = argument_at(params, 0);
        if (!level) return DISP_E_BADPARAMCOUNT;
        return to_invoke(info, set_security_level(*level));
    }
    return DISP_E_MEMBERNOTFOUND;  // write-only, as the controls use it
}

}  // namespace tav::sim
