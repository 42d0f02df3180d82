#include "simulator/failure.h"

#include "simulator/com/com_ptr.h"
#include "simulator/com/values.h"
#include "simulator/state.h"

#include <string>

namespace tav::sim {
namespace {
constexpr wchar_t source_name[] = L"tavsim";
}

HRESULT fail(HRESULT hr, std::wstring_view description) noexcept {
    com_ptr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put()))) return hr;
    try {
        unique_bstr text(description);
        create->SetSource(const_cast<LPOLESTR>(source_name));
        create->SetDescription(text.get());
    } catch (...) {
        return hr;
    }
    com_ptr<IErrorInfo> info;
    if (SUCCEEDED(create.query(info))) SetErrorInfo(0, info.get());
    return hr;
}

HRESULT fail_invoke(EXCEPINFO* info, HRESULT hr, std::wstring_view description) noexcept {
    if (!info) return fail(hr, description);
    *info = EXCEPINFO{};
    info->scode = hr;
    info->bstrSource = SysAllocString(source_name);
    info->bstrDescription = SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
    return DISP_E_EXCEPTION;
}

HRESULT to_invoke(EXCEPINFO* info, HRESULT hr) noexcept {
    if (SUCCEEDED(hr) || !info) return hr;
    com_ptr<IErrorInfo> error;
    if (GetErrorInfo(0, error.put()) != S_OK || !error) return hr;
    unique_bstr description;
    error->GetDescription(description.put());
    return fail_invoke(info, hr, description.view());
}

HRESULT prepared_failure(std::wstring_view call) noexcept {
    const HRESULT hr = the_state().take_failure(call);
    if (SUCCEEDED(hr)) return S_OK;
    try {
        return fail(hr, L"Simulated failure of " + std::wstring(call));
    } catch (...) {
        return hr;
    }
}

}  // namespace tav::sim
