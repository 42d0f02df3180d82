#include "demo/errors.h"

#include "demo/com.h"

namespace tav::demo {
namespace {

HRESULT set_error_info(HRESULT hr, std::wstring_view source, std::wstring_view description) noexcept {
    if (SUCCEEDED(hr)) return hr;
    com_ptr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put()))) return hr;
    try {
        const unique_bstr source_text(source);
        const unique_bstr text(description);
        create->SetSource(source_text.get());
        create->SetDescription(text.get());
    } catch (...) {
        return hr;
    }
    com_ptr<IErrorInfo> info;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.put_void()))) SetErrorInfo(0, info.get());
    return hr;
}

constexpr wchar_t source_name[] = L"tavdemo";

}  // namespace

HRESULT raise(HRESULT hr, std::wstring_view description) noexcept {
    return set_error_info(hr, source_name, description);
}

std::wstring system_message(HRESULT hr) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

HRESULT keep_or_describe(HRESULT hr) noexcept {
    if (SUCCEEDED(hr)) return hr;
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        SetErrorInfo(0, info.get());  // GetErrorInfo took it off the thread
        return hr;
    }
    try {
        std::wstring text = system_message(hr);
        if (text.empty()) {
            wchar_t code[32];
            wsprintfW(code, L"Error 0x%08X", static_cast<unsigned>(hr));
            text = code;
        }
        return raise(hr, text);
    } catch (...) {
        return hr;
    }
}

HRESULT from_exception(HRESULT hr, EXCEPINFO& info) noexcept {
    if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    unique_bstr source, description, help;
    *source.put() = std::exchange(info.bstrSource, nullptr);
    *description.put() = std::exchange(info.bstrDescription, nullptr);
    *help.put() = std::exchange(info.bstrHelpFile, nullptr);
    if (hr != DISP_E_EXCEPTION) return keep_or_describe(hr);
    const HRESULT code =
        info.scode ? info.scode : (info.wCode ? MAKE_HRESULT(1, FACILITY_CONTROL, info.wCode) : E_FAIL);
    if (description.empty()) return keep_or_describe(code);
    return set_error_info(code, source.empty() ? std::wstring_view(source_name) : source.view(), description.view());
}

}  // namespace tav::demo
