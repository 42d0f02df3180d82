#pragma once
// The engine's site: it hands out the WScript object and reports the script's
// errors as cscript does, "file(line, column) source: description", on
// standard error. The error that Quit raises to stop the script is no error.
#include <windows.h>

#include <activscp.h>
#include <wrl/client.h>

#include "tests/script_host/session.h"

#include <atomic>

namespace tav::script {

class script_site final : public IActiveScriptSite {
public:
    script_site(session& run, IDispatch* wscript) noexcept : run_(run), wscript_(wscript) {}
    script_site(const script_site&) = delete;
    script_site& operator=(const script_site&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() noexcept override;

    STDMETHODIMP GetLCID(LCID* lcid) noexcept override;
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** type) noexcept override;
    STDMETHODIMP GetDocVersionString(BSTR* version) noexcept override;
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) noexcept override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) noexcept override { return S_OK; }
    STDMETHODIMP OnScriptError(IActiveScriptError* error) noexcept override;
    STDMETHODIMP OnEnterScript() noexcept override { return S_OK; }
    STDMETHODIMP OnLeaveScript() noexcept override { return S_OK; }

private:
    ~script_site() = default;

    session& run_;
    Microsoft::WRL::ComPtr<IDispatch> wscript_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace tav::script
