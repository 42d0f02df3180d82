// VerTav's comparison of a stored TemplateText with the captured finger, the
// last verdict, and the sample picture saved as a file.
#include "verify/ver_tav.h"

#include "common/template_text_com.h"
#include "framework/bstr.h"
#include "framework/error.h"
#include "sdk/calls.h"
#include "verify/picture_file.h"
#include "verify/ver_tav_face.h"

#include <utility>

namespace tav::verify {
namespace {

// A VT_ARRAY | VT_UI1 VARIANT with its own copy of bytes (none: no elements).
HRESULT variant_of_bytes(SAFEARRAY* bytes, unique_variant& out) noexcept {
    unique_safearray copy;
    if (bytes) {
        TAV_RETURN_IF_FAILED(propagate([&] { return SafeArrayCopy(bytes, copy.put()); }));
    } else {
        copy = unique_safearray::bytes(0);
        if (!copy) return raise(E_OUTOFMEMORY, L"Out of memory");
    }
    out = unique_variant::of_array(copy.detach(), VT_UI1);
    return S_OK;
}

// The score as a double: a number its value, empty 0, anything else refused.
HRESULT score_value(const VARIANT& score, double& value) noexcept {
    unique_variant number;
    const HRESULT hr =
        VariantChangeTypeEx(number.put(), const_cast<VARIANT*>(&score), LOCALE_USER_DEFAULT, 0, VT_R8);
    if (hr == DISP_E_OVERFLOW) return raise(error_kind::overflow);
    if (FAILED(hr)) return raise(error_kind::type_mismatch);
    value = V_R8(&number.get());
    return S_OK;
}

constexpr dispatch::written_parameter written[] = {
    {DISPID__VerTav_Compare, 1},  // mscore
};

}  // namespace

std::span<const dispatch::written_parameter> ver_tav::written_parameters() noexcept { return written; }

HRESULT ver_tav::SetTemplate(inside, BSTR* inphex) {
    if (!inphex) return raise(E_POINTER, L"No template text given");
    const auto alive = hold();
    unique_safearray bytes;
    TAV_RETURN_IF_FAILED(hex_to_bytes(*inphex, bytes));
    regBytes = std::move(bytes);
    return S_OK;
}

HRESULT ver_tav::Compare(inside in, BSTR* regtemp, DOUBLE* mscore, DOUBLE* slevel, LONG* pRet) {
    if (!pRet) return raise(E_POINTER, L"No place for the verdict");
    *pRet = 0;
    if (!regtemp || !mscore || !slevel) return raise(E_POINTER, L"Compare needs a template, a score and a level");
    const auto alive = hold();

    TAV_RETURN_IF_FAILED(SetTemplate(in, regtemp));
    unique_variant bytes;
    TAV_RETURN_IF_FAILED(variant_of_bytes(regBytes.get(), bytes));
    regVariant = std::move(bytes);

    com_ptr<sdk::sdk_template> reference;
    TAV_RETURN_IF_FAILED(sdk::create_template(reference));
    regTemplate = std::move(reference);
    TAV_RETURN_IF_FAILED(sdk::import_template(regTemplate.get(), regVariant.get()));

    if (!matcher) TAV_RETURN_IF_FAILED(sdk::create_matcher(matcher));
    TAV_RETURN_IF_FAILED(sdk::set_security_level(matcher.get(), *slevel));
    {
        // Held for the call, whatever a nested call does to the members.
        const com_ptr<sdk::matcher> comparer = matcher.copy();
        const com_ptr<sdk::sdk_template> stored = regTemplate.copy();
        const com_ptr<sdk::sdk_template> captured = verTemplate.copy();
        TAV_RETURN_IF_FAILED(sdk::compare(comparer.get(), stored.get(), captured.get(), verified, score));
    }

    double value = 0;
    TAV_RETURN_IF_FAILED(score_value(score.get(), value));
    *mscore = value;
    regTemplate.reset();
    *pRet = verdict();
    return S_OK;
}

HRESULT ver_tav::Results(inside, LONG* pRet) {
    if (!pRet) return raise(E_POINTER, L"No place for the verdict");
    const auto alive = hold();
    *pRet = verdict();
    return S_OK;
}

HRESULT ver_tav::SaveImage(inside, BSTR* mpath) {
    if (!mpath) return raise(E_POINTER, L"No path given");
    const auto alive = hold();
    const std::wstring_view path = unique_bstr::view_of(*mpath);
    if (path.empty()) return S_OK;
    // Held while it is written: nothing the file system does reaches the box.
    const com_ptr<IPictureDisp> shown = com_ptr<IPictureDisp>::from(surface().picture(element::pic_sample).picture());
    if (!shown) return S_OK;
    const HRESULT hr = save_as_bmp(shown.get(), path);
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace tav::verify
