#include "framework/dispatch.h"

#include "framework/bstr.h"
#include "framework/dispatch_arguments.h"
#include "framework/dispatch_table.h"
#include "framework/error.h"
#include "framework/type_library.h"
#include "framework/variant.h"

#include <utility>

namespace tav::dispatch {
namespace {

// The text of an error, gathered from up to three places in turn, each filling
// only what the ones before left empty:
//  1. the EXCEPINFO the type library's Invoke filled (the member's own words),
//  2. the thread's error information, which the member may have set instead,
//  3. our own description of the failure code, when neither gave one.
struct error_text {
    unique_bstr source;
    unique_bstr description;
    unique_bstr help;
};

// Takes the strings out of caught (after any deferred fill-in), leaving it
// owning none.
error_text take_from(EXCEPINFO& caught) noexcept {
    if (caught.pfnDeferredFillIn) {
        caught.pfnDeferredFillIn(&caught);
        caught.pfnDeferredFillIn = nullptr;
    }
    error_text text;
    text.source = unique_bstr::attach(std::exchange(caught.bstrSource, nullptr));
    text.description = unique_bstr::attach(std::exchange(caught.bstrDescription, nullptr));
    text.help = unique_bstr::attach(std::exchange(caught.bstrHelpFile, nullptr));
    return text;
}

// The code the caller sees: the member's own, else the failure; never a
// success nor DISP_E_EXCEPTION, which would say nothing.
HRESULT code_of(HRESULT failure, const EXCEPINFO& caught) noexcept {
    const HRESULT code = caught.scode ? caught.scode : failure;
    return code == DISP_E_EXCEPTION || SUCCEEDED(code) ? E_FAIL : code;
}

void fill_from_thread(error_text& text) noexcept {
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return;
    if (text.description.empty()) info->GetDescription(text.description.put());
    if (text.source.empty()) info->GetSource(text.source.put());
    if (text.help.empty()) info->GetHelpFile(text.help.put());
}

void fill_from_code(error_text& text, HRESULT code) noexcept {
    if (!text.description.empty()) return;
    describe_failure(code);
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(text.description.put());
}

// Hands text to the caller's EXCEPINFO; our name stands in for a missing source.
void hand_over(error_text& text, HRESULT code, DWORD help_context, EXCEPINFO& exception) noexcept {
    exception = EXCEPINFO{};
    exception.scode = code;
    try {
        exception.bstrSource = (text.source.empty() ? unique_bstr(L"tavlayer") : std::move(text.source)).detach();
        exception.bstrDescription = text.description.detach();
        exception.bstrHelpFile = text.help.detach();
    } catch (...) {
    }
    exception.dwHelpContext = help_context;
}

// A failure of the member itself (not of the dispatch layer) as the caller
// sees it: DISP_E_EXCEPTION, the details in EXCEPINFO and on the thread.
HRESULT report_exception(HRESULT failure, EXCEPINFO& caught, EXCEPINFO* exception) noexcept {
    error_text text = take_from(caught);
    const HRESULT code = code_of(failure, caught);
    fill_from_thread(text);
    fill_from_code(text, code);
    // Callers that read the thread's error information see the same.
    raise(code, text.description.view());
    if (exception) hand_over(text, code, caught.dwHelpContext, *exception);
    return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT type_info_count(REFIID dual, UINT* count) noexcept {
    if (!count) return E_POINTER;
    com_ptr<ITypeInfo> info;
    *count = SUCCEEDED(type_info_of(dual, info)) ? 1 : 0;
    return S_OK;
}

HRESULT type_info(REFIID dual, UINT index, ITypeInfo** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    com_ptr<ITypeInfo> info;
    TAV_RETURN_IF_FAILED(type_info_of(dual, info));
    *out = info.detach();
    return S_OK;
}

HRESULT ids_of_names(REFIID dual, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids) return E_POINTER;
    for (UINT i = 0; i < count; ++i)
        if (!names[i]) return E_POINTER;
    std::shared_ptr<const dispatch_table> table;
    TAV_RETURN_IF_FAILED(dispatch_table::of(dual, table));
    // One member's name, the usual question, from the table; parameter names
    // and inherited members from the type info.
    if (count == 1) {
        const DISPID id = table->id_of(names[0]);
        if (id != DISPID_UNKNOWN) {
            ids[0] = id;
            return S_OK;
        }
    }
    return table->type_info()->GetIDsOfNames(names, count, ids);
}

HRESULT invoke(REFIID dual, void* instance, std::span<const written_parameter> written, DISPID member, REFIID riid,
               WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* arg_error) noexcept {
    return guarded([&]() -> HRESULT {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        DISPPARAMS none{};
        const DISPPARAMS& given = params ? *params : none;
        if ((given.cArgs && !given.rgvarg) || given.cNamedArgs > given.cArgs ||
            (given.cNamedArgs && !given.rgdispidNamedArgs))
            return E_INVALIDARG;

        std::shared_ptr<const dispatch_table> table;
        TAV_RETURN_IF_FAILED(dispatch_table::of(dual, table));
        WORD kind = 0;
        const FUNCDESC* function = table->find(member, flags, kind);
        if (!function) return DISP_E_MEMBERNOTFOUND;

        UINT bad_argument = 0;
        dispatch_arguments arguments;
        HRESULT hr = arguments.prepare(*function, given, written, &bad_argument);
        if (FAILED(hr)) {
            if (arg_error) *arg_error = bad_argument;
            return hr;
        }

        EXCEPINFO caught{};
        unique_variant value;
        clear_error_info();
        hr = table->type_info()->Invoke(instance, member, kind, arguments.converted(), value.put(), &caught,
                                        &bad_argument);
        // What the member wrote reaches the caller only when it succeeded.
        if (SUCCEEDED(hr)) {
            const HRESULT stored = arguments.write_back();
            if (FAILED(stored)) return report_exception(stored, caught, exception);
        }

        // The dispatch layer's own refusals keep their codes; anything else is the member failing.
        if (FAILED(hr) && (hr == DISP_E_EXCEPTION || HRESULT_FACILITY(hr) != FACILITY_DISPATCH))
            return report_exception(hr, caught, exception);
        if (FAILED(hr)) {
            if (arg_error) *arg_error = bad_argument;
            return hr;
        }
        if (result) value.detach_to(result);
        return S_OK;
    });
}

}  // namespace tav::dispatch
