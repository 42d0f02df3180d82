#include "simulator/sample_image.h"

#include "simulator/com/values.h"
#include "simulator/failure.h"
#include "simulator/log_text.h"

#include <cmath>
#include <string>

namespace tav::sim {

sample_image::sample_image(long quality) noexcept
    : quality_(quality), seed_(static_cast<unsigned>(++the_state().samples_made)) {}

HRESULT sample_image::put(DISPID id, const VARIANT& value, EXCEPINFO* info) noexcept {
    const std::wstring_view name = names[id - 1].name;
    try {
        the_state().record(std::wstring(name) + L" " + describe(value));
    } catch (...) {
    }
    if (const HRESULT hr = prepared_failure(name); FAILED(hr)) return to_invoke(info, hr);
    unique_variant converted;
    if (id == orientation_id) {
        if (FAILED(VariantChangeType(converted.put(), const_cast<VARIANT*>(&value), 0, VT_I4)))
            return fail_invoke(info, DISP_E_TYPEMISMATCH, L"PictureOrientation takes a number");
        orientation_ = V_I4(&converted.get());
        return S_OK;
    }
    if (FAILED(VariantChangeType(converted.put(), const_cast<VARIANT*>(&value), 0, VT_R4)))
        return fail_invoke(info, DISP_E_TYPEMISMATCH, std::wstring(name) + L" takes a number of pixels");
    const float pixels = V_R4(&converted.get());
    if (!std::isfinite(pixels) || pixels < 0.5f || pixels > largest_side)
        return fail_invoke(info, E_INVALIDARG, std::wstring(name) + L" must lie between 0.5 and 4096 pixels");
    (id == width_id ? width_ : height_) = pixels;
    return S_OK;
}

HRESULT sample_image::picture(VARIANT* result, EXCEPINFO* info) noexcept {
    the_state().record(L"Picture");
    if (const HRESULT hr = prepared_failure(L"Picture"); FAILED(hr)) return to_invoke(info, hr);
    if (!result) return S_OK;
    const picture_look look{quality_, seed_, orientation_ == 1};
    com_ptr<IPictureDisp> drawn;
    const HRESULT hr = fingerprint_picture(static_cast<int>(std::lround(width_)),
                                           static_cast<int>(std::lround(height_)), look, drawn);
    if (FAILED(hr)) return fail_invoke(info, hr, L"Cannot draw the sample");
    V_VT(result) = VT_DISPATCH;
    V_DISPATCH(result) = drawn.detach();
    return S_OK;
}

STDMETHODIMP sample_image::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* info, UINT*) noexcept {
    if (result) VariantInit(result);
    switch (id) {
        case orientation_id:
        case width_id:
        case height_id: {
            if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;  // write-only
            const VARIANT* value = argument_at(params, 0);
            if (!value) return DISP_E_BADPARAMCOUNT;
            return put(id, *value, info);
        }
        case picture_id:
            if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
            return picture(result, info);
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace tav::sim
