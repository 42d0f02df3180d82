#include "tests/script_host/script_site.h"

#include "tests/script_host/com_values.h"
#include "tests/script_host/output.h"

#include <string>

namespace tav::script {

STDMETHODIMP script_site::QueryInterface(REFIID riid, void** out) noexcept {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == __uuidof(IActiveScriptSite)) {
        *out = static_cast<IActiveScriptSite*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) script_site::Release() noexcept {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP script_site::GetLCID(LCID* lcid) noexcept {
    if (!lcid) return E_POINTER;
    *lcid = GetUserDefaultLCID();
    return S_OK;
}

STDMETHODIMP script_site::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** type) noexcept {
    if (item) *item = nullptr;
    if (type) *type = nullptr;
    if (!name || CompareStringOrdinal(name, -1, L"WScript", -1, TRUE) != CSTR_EQUAL) return TYPE_E_ELEMENTNOTFOUND;
    if (mask & SCRIPTINFO_IUNKNOWN) {
        if (!item) return E_POINTER;
        wscript_->AddRef();
        *item = wscript_.Get();
    }
    return S_OK;  // no type information: the engine binds by name
}

STDMETHODIMP script_site::GetDocVersionString(BSTR* version) noexcept {
    if (version) *version = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP script_site::OnScriptError(IActiveScriptError* error) noexcept {
    if (run_.quit) return S_OK;
    run_.failed = true;
    if (!error) return S_OK;
    try {
        EXCEPINFO info{};
        DWORD context = 0;
        ULONG line = 0;
        LONG column = 0;
        error->GetExceptionInfo(&info);
        if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
        unique_bstr source;
        unique_bstr description;
        unique_bstr help;
        *source.put() = info.bstrSource;
        *description.put() = info.bstrDescription;
        *help.put() = info.bstrHelpFile;
        error->GetSourcePosition(&context, &line, &column);
        std::wstring text = run_.script_path + L"(" + std::to_wstring(line + 1) + L", " +
                            std::to_wstring(column + 1) + L") ";
        if (source.get()) text += source.text() + L": ";
        text += description.get() ? description.text() : std::wstring(L"(no description)");
        const HRESULT code = info.scode ? info.scode : static_cast<HRESULT>(info.wCode);
        wchar_t number[32];
        wsprintfW(number, L" (0x%08X)", static_cast<unsigned>(code));
        text += number;
        write_line(text, true);
    } catch (...) {
    }
    return S_OK;
}

}  // namespace tav::script
