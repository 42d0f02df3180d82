#pragma once
// A member called by name through IDispatch, as a late-bound host (a script,
// VB's Object) calls it: GetIDsOfNames, then Invoke with the arguments last
// to first. A failure's EXCEPINFO comes back as its code and description.
//
//   LONG priority = 2;
//   late_result r = late_call(control.get(), L"SetPriority", {by_ref(priority)});
//   EXPECT_EQ(r.hr, S_OK) << r.description;
#include <windows.h>

#include <oaidl.h>

#include "framework/bstr.h"
#include "framework/variant.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tav::support {

struct late_result {
    HRESULT hr = E_FAIL;        // DISP_E_EXCEPTION is replaced by the exception's code
    std::wstring description;  // of the exception, if any
    unique_variant value;
};

// Borrowed VARIANTs: the caller keeps what they refer to alive for the call.
inline VARIANT by_ref(LONG& value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_I4;
    V_I4REF(&v) = &value;
    return v;
}
inline VARIANT by_ref(VARIANT& value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&v) = &value;
    return v;
}

inline late_result late_call(IDispatch* object, const wchar_t* name, std::vector<VARIANT> arguments = {},
                             WORD flags = DISPATCH_METHOD) {
    late_result r;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    r.hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(r.hr)) return r;
    std::reverse(arguments.begin(), arguments.end());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    EXCEPINFO info{};
    UINT bad_argument = 0;
    r.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, r.value.put(), &info, &bad_argument);
    if (r.hr == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
        r.hr = info.scode ? info.scode : E_FAIL;
        r.description = unique_bstr::view_of(info.bstrDescription);
    }
    unique_bstr::attach(info.bstrSource);
    unique_bstr::attach(info.bstrDescription);
    unique_bstr::attach(info.bstrHelpFile);
    return r;
}

}  // namespace tav::support
