#include "simulator/template_object.h"

#include "simulator/com/values.h"
#include "simulator/controller_interface.h"
#include "simulator/failure.h"
#include "simulator/log_text.h"
#include "simulator/template_bytes.h"

#include <cstring>
#include <span>

namespace tav::sim {
namespace {

// The array of bytes a VARIANT holds (or refers to), or nullptr.
SAFEARRAY* byte_array(const VARIANT& value) noexcept {
    const VARIANT* v = &value;
    if (V_VT(v) == (VT_BYREF | VT_VARIANT)) v = V_VARIANTREF(v);
    if (!v) return nullptr;
    if (V_VT(v) == (VT_ARRAY | VT_UI1)) return V_ARRAY(v);
    if (V_VT(v) == (VT_BYREF | VT_ARRAY | VT_UI1)) return V_ARRAYREF(v) ? *V_ARRAYREF(v) : nullptr;
    return nullptr;
}

}  // namespace

template_object::template_object() { the_state().templates.insert(static_cast<sdk::sdk_template*>(this)); }

template_object::template_object(long finger) : template_object() { finger_ = finger; }

template_object::~template_object() { the_state().templates.erase(static_cast<sdk::sdk_template*>(this)); }

template_object* template_object::of(const sdk::sdk_template* candidate) noexcept {
    if (!candidate || !the_state().templates.contains(candidate)) return nullptr;
    return static_cast<template_object*>(const_cast<sdk::sdk_template*>(candidate));
}

void* template_object::query_more(REFIID riid) noexcept {
    if (riid != __uuidof(sdk::template_import)) return nullptr;
    the_state().record(L"QueryImportInterface");
    return the_state().templates_answer_import_query ? static_cast<sdk::template_import*>(this) : nullptr;
}

STDMETHODIMP template_object::import_bytes(VARIANT bytes, LONG* result) noexcept {
    try {
        the_state().record(L"Import " + describe(bytes));
    } catch (...) {
    }
    if (result) *result = 0;
    TAV_SIM_RETURN_IF_FAILED(prepared_failure(L"Import"));
    SAFEARRAY* array = byte_array(bytes);
    if (!array || SafeArrayGetDim(array) != 1) return fail(DISP_E_TYPEMISMATCH, L"Import takes an array of bytes");
    safearray_lock lock(array);
    TAV_SIM_RETURN_IF_FAILED(lock.status());
    const std::span<const BYTE> data(lock.data<const BYTE>(), array->rgsabound[0].cElements);
    const auto finger = finger_of(data);
    if (!finger) return fail(e_not_a_template, L"The bytes are not a fingerprint template");
    finger_ = finger;
    return S_OK;
}

HRESULT template_object::export_to(const VARIANT* target, EXCEPINFO* info) noexcept {
    try {
        the_state().record(target ? L"Export " + describe(*target) : std::wstring(L"Export"));
    } catch (...) {
    }
    if (const HRESULT hr = prepared_failure(L"Export"); FAILED(hr)) return to_invoke(info, hr);
    if (!target || V_VT(target) != (VT_BYREF | VT_VARIANT) || !V_VARIANTREF(target))
        return fail_invoke(info, DISP_E_TYPEMISMATCH, L"Export takes a variable by reference");
    if (!finger_) return fail_invoke(info, e_empty_template, L"The template holds no fingerprint");
    try {
        const std::vector<BYTE> bytes = template_bytes(*finger_);
        auto array = unique_safearray::bytes(static_cast<ULONG>(bytes.size()));
        if (!array) return fail_invoke(info, E_OUTOFMEMORY, L"Out of memory");
        {
            safearray_lock lock(array.get());
            if (FAILED(lock.status())) return fail_invoke(info, lock.status(), L"Cannot fill the array");
            std::memcpy(lock.data(), bytes.data(), bytes.size());
        }
        VARIANT* out = V_VARIANTREF(target);
        VariantClear(out);
        V_VT(out) = VT_ARRAY | VT_UI1;
        V_ARRAY(out) = array.detach();
        return S_OK;
    } catch (...) {
        return fail_invoke(info, E_OUTOFMEMORY, L"Out of memory");
    }
}

STDMETHODIMP template_object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT*) noexcept {
    if (result) VariantInit(result);
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    switch (id) {
        case 1:
            return export_to(argument_at(params, 0), info);
        case 2: {
            const VARIANT* bytes = argument_at(params, 0);
            if (!bytes) return DISP_E_BADPARAMCOUNT;
            LONG ignored = 0;
            return to_invoke(info, import_bytes(*bytes, &ignored));
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace tav::sim
