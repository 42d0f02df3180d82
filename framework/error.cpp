#include "framework/error.h"

#include "framework/bstr.h"
#include "framework/com_ptr.h"

#include <windows.h>

#include <string>

namespace tav {
namespace {

constexpr wchar_t source_name[] = L"tavlayer";

struct kind_entry {
    HRESULT code;
    std::wstring_view text;
};

constexpr kind_entry kinds[] = {
    {static_cast<HRESULT>(0x800A0006), L"Overflow"},
    {static_cast<HRESULT>(0x800A000B), L"Division by zero"},
    {static_cast<HRESULT>(0x800A0009), L"Subscript out of range"},
    {static_cast<HRESULT>(0x800A000D), L"Type mismatch"},
    {static_cast<HRESULT>(0x800A005B), L"Object variable or With block variable not set"},
};

const kind_entry& entry(error_kind kind) noexcept { return kinds[static_cast<int>(kind)]; }

// Error information with the given source (ours unless a callee named its own).
HRESULT set_error_info(HRESULT hr, std::wstring_view source, std::wstring_view description) noexcept {
    if (SUCCEEDED(hr)) return hr;
    com_ptr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put()))) return hr;
    try {
        unique_bstr source_text(source);
        unique_bstr text(description);
        create->SetSource(source_text.get());
        create->SetDescription(text.get());
    } catch (...) {
        return hr;
    }
    com_ptr<IErrorInfo> info;
    if (SUCCEEDED(create.query(info))) SetErrorInfo(0, info.get());
    return hr;
}

}  // namespace

std::wstring system_text(HRESULT hr) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(hr), 0,
                                   reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) {
        wchar_t code[32];
        wsprintfW(code, L"Error 0x%08X", static_cast<unsigned>(hr));
        text = code;
    }
    return text;
}

HRESULT code_of(error_kind kind) noexcept { return entry(kind).code; }
std::wstring_view text_of(error_kind kind) noexcept { return entry(kind).text; }

HRESULT raise(HRESULT hr, std::wstring_view description) noexcept {
    return set_error_info(hr, source_name, description);
}

HRESULT raise(error_kind kind) noexcept { return raise(entry(kind).code, entry(kind).text); }

namespace detail {

HRESULT failure_in_flight() noexcept {
    try {
        throw;
    } catch (const hresult_error& e) {
        return e.description.empty() ? e.hr : raise(e.hr, e.description);
    } catch (const std::bad_alloc&) {
        return raise(E_OUTOFMEMORY, L"Out of memory");
    } catch (...) {
        return raise(E_UNEXPECTED, L"Unexpected failure");
    }
}

}  // namespace detail

HRESULT describe_failure(HRESULT hr) noexcept {
    if (SUCCEEDED(hr)) return hr;
    try {
        return raise(hr, system_text(hr));
    } catch (...) {
        return hr;
    }
}

namespace detail {

HRESULT keep_or_describe(HRESULT hr) noexcept {
    if (SUCCEEDED(hr)) return hr;
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        SetErrorInfo(0, info.get());  // GetErrorInfo took it off the thread
        return hr;
    }
    return describe_failure(hr);
}

HRESULT from_exception(HRESULT hr, EXCEPINFO& info) noexcept {
    if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    unique_bstr source = unique_bstr::attach(info.bstrSource);
    unique_bstr description = unique_bstr::attach(info.bstrDescription);
    unique_bstr help = unique_bstr::attach(info.bstrHelpFile);
    info.bstrSource = info.bstrDescription = info.bstrHelpFile = nullptr;
    if (hr != DISP_E_EXCEPTION) return keep_or_describe(hr);
    HRESULT code = info.scode ? info.scode : (info.wCode ? MAKE_HRESULT(1, FACILITY_CONTROL, info.wCode) : E_FAIL);
    if (description.empty()) return keep_or_describe(code);
    return set_error_info(code, source.empty() ? std::wstring_view(source_name) : source.view(), description.view());
}

}  // namespace detail

void clear_error_info() noexcept { SetErrorInfo(0, nullptr); }

}  // namespace tav
