#pragma once
// The WScript object as the Windows Script Host documents it, as far as the
// examples and tests use it: Echo, CreateObject (with an event prefix),
// ConnectObject, DisconnectObject, Sleep (which keeps messages flowing),
// Quit, Arguments (Item, Count, Length), ScriptName, ScriptFullName, Name.
#include <windows.h>

#include "host_support/untyped_dispatch.h"
#include "tests/script_host/session.h"

#include <span>

namespace tav::script {

class wscript_object final : public host::untyped_dispatch<wscript_object> {
public:
    explicit wscript_object(session& run) noexcept : run_(run) {}

    static std::span<const host::dispatch_name> names() noexcept;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT*) noexcept override;

private:
    // Each may throw std::bad_alloc; Invoke turns it into E_OUTOFMEMORY.
    HRESULT echo(const DISPPARAMS* params);
    HRESULT create_object(const DISPPARAMS* params, VARIANT* result, EXCEPINFO* info);
    HRESULT connect_object(const DISPPARAMS* params, EXCEPINFO* info);
    HRESULT disconnect_object(const DISPPARAMS* params);
    HRESULT sleep(const DISPPARAMS* params);
    HRESULT quit(const DISPPARAMS* params);

    session& run_;
};

}  // namespace tav::script
