#include "framework/dispatch.h"

#include "framework/bstr.h"
#include "framework/dispatch_arguments.h"
#include "framework/error.h"
#include "framework/type_library.h"
#include "framework/variant.h"

#include <utility>

namespace tav::dispatch {
namespace {

class type_attributes {
public:
    explicit type_attributes(ITypeInfo* info) noexcept : info_(info) {
        if (FAILED(info->GetTypeAttr(&attr_))) attr_ = nullptr;
    }
    type_attributes(const type_attributes&) = delete;
    type_attributes& operator=(const type_attributes&) = delete;
    ~type_attributes() {
        if (attr_) info_->ReleaseTypeAttr(attr_);
    }
    const TYPEATTR* get() const noexcept { return attr_; }

private:
    ITypeInfo* info_;
    TYPEATTR* attr_ = nullptr;
};

class function_description {
public:
    function_description() noexcept = default;
    function_description(const function_description&) = delete;
    function_description& operator=(const function_description&) = delete;
    ~function_description() { reset(); }

    HRESULT load(ITypeInfo* info, UINT index) noexcept {
        reset();
        info_ = info;
        return info->GetFuncDesc(index, &desc_);
    }
    const FUNCDESC* get() const noexcept { return desc_; }
    void reset() noexcept {
        if (desc_) info_->ReleaseFuncDesc(std::exchange(desc_, nullptr));
    }

private:
    ITypeInfo* info_ = nullptr;
    FUNCDESC* desc_ = nullptr;
};

// The function for member and one of the invoke kinds flags allows, tried
// as a method first, then as property get, put and putref.
HRESULT find_function(ITypeInfo* info, DISPID member, WORD flags, function_description& found, WORD& kind) {
    const type_attributes attributes(info);
    if (!attributes.get()) return E_UNEXPECTED;
    for (const WORD candidate : {WORD(DISPATCH_METHOD), WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_PROPERTYPUT),
                                 WORD(DISPATCH_PROPERTYPUTREF)}) {
        if (!(flags & candidate)) continue;
        for (UINT i = 0; i < attributes.get()->cFuncs; ++i) {
            if (FAILED(found.load(info, i))) continue;
            if (found.get()->memid == member && static_cast<WORD>(found.get()->invkind) == candidate) {
                kind = candidate;
                return S_OK;
            }
        }
    }
    found.reset();
    return DISP_E_MEMBERNOTFOUND;
}

// A failure of the member itself (not of the dispatch layer) as the caller
// sees it: DISP_E_EXCEPTION, the details in EXCEPINFO and on the thread.
HRESULT report_exception(HRESULT failure, EXCEPINFO& caught, EXCEPINFO* exception) noexcept {
    if (caught.pfnDeferredFillIn) {
        caught.pfnDeferredFillIn(&caught);
        caught.pfnDeferredFillIn = nullptr;
    }
    unique_bstr source = unique_bstr::attach(std::exchange(caught.bstrSource, nullptr));
    unique_bstr description = unique_bstr::attach(std::exchange(caught.bstrDescription, nullptr));
    unique_bstr help = unique_bstr::attach(std::exchange(caught.bstrHelpFile, nullptr));
    HRESULT code = caught.scode ? caught.scode : failure;
    if (code == DISP_E_EXCEPTION || SUCCEEDED(code)) code = E_FAIL;

    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        if (description.empty()) info->GetDescription(description.put());
        if (source.empty()) info->GetSource(source.put());
        if (help.empty()) info->GetHelpFile(help.put());
    }
    if (description.empty()) {
        propagate(code);  // describes code from the system's messages
        if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(description.put());
    }
    // Callers that read the thread's error information see the same.
    raise(code, description.view());

    if (exception) {
        *exception = EXCEPINFO{};
        exception->scode = code;
        try {
            exception->bstrSource = (source.empty() ? unique_bstr(L"tavlayer") : std::move(source)).detach();
            exception->bstrDescription = description.detach();
            exception->bstrHelpFile = help.detach();
        } catch (...) {
        }
        exception->dwHelpContext = caught.dwHelpContext;
    }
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
    com_ptr<ITypeInfo> info;
    TAV_RETURN_IF_FAILED(vtable_type_info_of(dual, info));
    return info->GetIDsOfNames(names, count, ids);
}

HRESULT invoke(REFIID dual, void* instance, DISPID member, REFIID riid, WORD flags, DISPPARAMS* params,
               VARIANT* result, EXCEPINFO* exception, UINT* arg_error) noexcept {
    return guarded([&]() -> HRESULT {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        DISPPARAMS none{};
        const DISPPARAMS& given = params ? *params : none;
        if ((given.cArgs && !given.rgvarg) || given.cNamedArgs > given.cArgs ||
            (given.cNamedArgs && !given.rgdispidNamedArgs))
            return E_INVALIDARG;

        com_ptr<ITypeInfo> info;
        TAV_RETURN_IF_FAILED(vtable_type_info_of(dual, info));
        function_description function;
        WORD kind = 0;
        TAV_RETURN_IF_FAILED(find_function(info.get(), member, flags, function, kind));

        UINT bad_argument = 0;
        dispatch_arguments arguments;
        HRESULT hr = arguments.prepare(*function.get(), given, &bad_argument);
        if (FAILED(hr)) {
            if (arg_error) *arg_error = bad_argument;
            return hr;
        }

        EXCEPINFO caught{};
        unique_variant value;
        clear_error_info();
        hr = info->Invoke(instance, member, kind, arguments.converted(), value.put(), &caught, &bad_argument);
        arguments.write_back();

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
