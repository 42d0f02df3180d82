#pragma once
// Owners of the COM values the script host holds. The host's own: it watches
// the controls from outside, so it shares none of their code.
#include <windows.h>

#include <oleauto.h>

#include <string>
#include <string_view>
#include <utility>

namespace tav::script {

class unique_bstr {
public:
    unique_bstr() noexcept = default;
    explicit unique_bstr(std::wstring_view text) noexcept
        : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    unique_bstr(const unique_bstr&) = delete;
    unique_bstr& operator=(const unique_bstr&) = delete;
    ~unique_bstr() { SysFreeString(s_); }

    BSTR get() const noexcept { return s_; }
    BSTR* put() noexcept {
        SysFreeString(std::exchange(s_, nullptr));
        return &s_;
    }
    std::wstring text() const { return s_ ? std::wstring(s_, SysStringLen(s_)) : std::wstring(); }

private:
    BSTR s_ = nullptr;
};

class unique_variant {
public:
    unique_variant() noexcept { VariantInit(&v_); }
    unique_variant(const unique_variant&) = delete;
    unique_variant& operator=(const unique_variant&) = delete;
    ~unique_variant() { VariantClear(&v_); }

    VARIANT& get() noexcept { return v_; }
    VARIANT* put() noexcept {
        VariantClear(&v_);
        return &v_;
    }

private:
    VARIANT v_;
};

// Argument `index` of a call (0 is the first the script wrote), read as `type`
// through any reference the script passed. Absent arguments fail with
// DISP_E_PARAMNOTFOUND, others that cannot be read with their conversion's error.
inline HRESULT argument_as(const DISPPARAMS* params, UINT index, VARTYPE type, unique_variant& out) noexcept {
    if (!params || index >= params->cArgs) return DISP_E_PARAMNOTFOUND;
    VARIANT& given = params->rgvarg[params->cArgs - 1 - index];
    unique_variant direct;
    HRESULT hr = VariantCopyInd(direct.put(), &given);
    if (FAILED(hr)) return hr;
    if (V_VT(&direct.get()) == VT_ERROR && V_ERROR(&direct.get()) == DISP_E_PARAMNOTFOUND) return DISP_E_PARAMNOTFOUND;
    return VariantChangeTypeEx(out.put(), &direct.get(), LOCALE_USER_DEFAULT, VARIANT_ALPHABOOL, type);
}

// An error for the script, with the text it shows.
inline HRESULT script_error(EXCEPINFO* info, HRESULT hr, const wchar_t* text) noexcept {
    if (info) {
        *info = EXCEPINFO{};
        info->bstrSource = SysAllocString(L"script_host");
        info->bstrDescription = SysAllocString(text);
        info->scode = hr;
    }
    return info ? DISP_E_EXCEPTION : hr;
}

}  // namespace tav::script
