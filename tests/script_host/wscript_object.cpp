#include "tests/script_host/wscript_object.h"

#include "tests/script_host/arguments_object.h"
#include "tests/script_host/com_values.h"
#include "tests/script_host/message_wait.h"
#include "tests/script_host/output.h"

#include <algorithm>
#include <string>

namespace tav::script {
namespace {

using Microsoft::WRL::ComPtr;

enum : DISPID {
    id_echo = 1,
    id_create_object,
    id_connect_object,
    id_disconnect_object,
    id_sleep,
    id_quit,
    id_arguments,
    id_script_name,
    id_script_full_name,
    id_name,
};

constexpr host::dispatch_name table[] = {
    {L"Echo", id_echo},
    {L"CreateObject", id_create_object},
    {L"ConnectObject", id_connect_object},
    {L"DisconnectObject", id_disconnect_object},
    {L"Sleep", id_sleep},
    {L"Quit", id_quit},
    {L"Arguments", id_arguments},
    {L"ScriptName", id_script_name},
    {L"ScriptFullName", id_script_full_name},
    {L"Name", id_name},
};

HRESULT answer_text(VARIANT* result, const std::wstring& text) noexcept {
    if (!result) return S_OK;
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (V_BSTR(result)) return S_OK;
    V_VT(result) = VT_EMPTY;
    return E_OUTOFMEMORY;
}

std::wstring full_path(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    const DWORD size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0 || size >= full.size()) return path;
    full.resize(size);
    return full;
}

std::wstring file_name(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::span<const host::dispatch_name> wscript_object::names() noexcept { return table; }

STDMETHODIMP wscript_object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO* info, UINT*) noexcept {
    if (result) VariantInit(result);
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return DISP_E_MEMBERNOTFOUND;
    try {
        switch (id) {
            case id_echo: return echo(params);
            case id_create_object: return create_object(params, result, info);
            case id_connect_object: return connect_object(params, info);
            case id_disconnect_object: return disconnect_object(params);
            case id_sleep: return sleep(params);
            case id_quit: return quit(params);
            case id_arguments: {
                ComPtr<IDispatch> arguments;
                arguments.Attach(new arguments_object(run_.arguments));
                // WScript.Arguments(0): the collection's default member, as
                // automation gives a property that returns an object.
                if (params && params->cArgs > 0)
                    return arguments->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result, info,
                                             nullptr);
                if (result) {
                    V_VT(result) = VT_DISPATCH;
                    V_DISPATCH(result) = arguments.Detach();
                }
                return S_OK;
            }
            case id_script_name: return answer_text(result, file_name(run_.script_path));
            case id_script_full_name: return answer_text(result, full_path(run_.script_path));
            case id_name: return answer_text(result, L"tavlayer test script host");
            default: return DISP_E_MEMBERNOTFOUND;
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT wscript_object::echo(const DISPPARAMS* params) {
    std::wstring line;
    for (UINT i = 0; params && i < params->cArgs; ++i) {
        unique_variant text;
        if (const HRESULT hr = argument_as(params, i, VT_BSTR, text); FAILED(hr)) return hr;
        if (i > 0) line += L' ';
        if (V_BSTR(&text.get())) line.append(V_BSTR(&text.get()), SysStringLen(V_BSTR(&text.get())));
    }
    write_line(line);
    return S_OK;
}

HRESULT wscript_object::create_object(const DISPPARAMS* params, VARIANT* result, EXCEPINFO* info) {
    unique_variant name;
    if (const HRESULT hr = argument_as(params, 0, VT_BSTR, name); FAILED(hr)) return hr;
    const BSTR progid = V_BSTR(&name.get()) ? V_BSTR(&name.get()) : const_cast<BSTR>(L"");
    CLSID clsid{};
    HRESULT hr = progid[0] == L'{' ? CLSIDFromString(progid, &clsid) : CLSIDFromProgID(progid, &clsid);
    ComPtr<IDispatch> object;
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_PPV_ARGS(&object));
    if (FAILED(hr)) {
        const std::wstring text = L"Could not create the object named \"" + std::wstring(progid) + L"\"";
        return script_error(info, hr, text.c_str());
    }
    unique_variant prefix;
    if (const HRESULT given = argument_as(params, 1, VT_BSTR, prefix); given != DISP_E_PARAMNOTFOUND) {
        if (FAILED(given)) return given;
        std::unique_ptr<event_connection> connection;
        const std::wstring text(V_BSTR(&prefix.get()) ? V_BSTR(&prefix.get()) : L"");
        if (const HRESULT connected = event_connection::connect(object.Get(), text, run_.engine.Get(), connection, info);
            FAILED(connected))
            return connected;
        run_.connections.push_back(std::move(connection));
    }
    if (result) {
        V_VT(result) = VT_DISPATCH;
        V_DISPATCH(result) = object.Detach();
    }
    return S_OK;
}

HRESULT wscript_object::connect_object(const DISPPARAMS* params, EXCEPINFO* info) {
    unique_variant object;
    unique_variant prefix;
    if (const HRESULT hr = argument_as(params, 0, VT_DISPATCH, object); FAILED(hr)) return hr;
    if (const HRESULT hr = argument_as(params, 1, VT_BSTR, prefix); FAILED(hr)) return hr;
    std::unique_ptr<event_connection> connection;
    const std::wstring text(V_BSTR(&prefix.get()) ? V_BSTR(&prefix.get()) : L"");
    if (const HRESULT hr = event_connection::connect(V_DISPATCH(&object.get()), text, run_.engine.Get(), connection, info);
        FAILED(hr))
        return hr;
    run_.connections.push_back(std::move(connection));
    return S_OK;
}

HRESULT wscript_object::disconnect_object(const DISPPARAMS* params) {
    unique_variant object;
    if (const HRESULT hr = argument_as(params, 0, VT_DISPATCH, object); FAILED(hr)) return hr;
    IUnknown* target = V_DISPATCH(&object.get());
    std::erase_if(run_.connections, [&](const auto& connection) { return connection->serves(target); });
    return S_OK;
}

HRESULT wscript_object::sleep(const DISPPARAMS* params) {
    unique_variant milliseconds;
    if (const HRESULT hr = argument_as(params, 0, VT_I4, milliseconds); FAILED(hr)) return hr;
    wait_with_messages(static_cast<DWORD>(std::max<LONG>(0, V_I4(&milliseconds.get()))), run_.quit);
    // A handler that called Quit while the script slept ends the script here.
    return run_.quit ? e_quit : S_OK;
}

HRESULT wscript_object::quit(const DISPPARAMS* params) {
    unique_variant code;
    const HRESULT given = argument_as(params, 0, VT_I4, code);
    if (FAILED(given) && given != DISP_E_PARAMNOTFOUND) return given;
    run_.exit_code = SUCCEEDED(given) ? V_I4(&code.get()) : 0;
    run_.quit = true;
    return e_quit;
}

}  // namespace tav::script
