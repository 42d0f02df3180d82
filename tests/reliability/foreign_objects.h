#pragma once
// Objects of nobody the controls know, for arguments: a dispatch object that
// answers only its value property, an object with no IDispatch at all, and
// record information that owns nothing.
#include "framework/implements.h"
#include "framework/variant.h"
#include "host_support/untyped_dispatch.h"

#include <oaidl.h>

namespace tav::reliability {

// Answers a read of its value (DISPID_VALUE) with a copy of value; every
// other call is an unknown member.
class foreign_dispatch final : public host::untyped_dispatch<foreign_dispatch> {
public:
    explicit foreign_dispatch(unique_variant value) noexcept : value_(std::move(value)) {}

    long calls = 0;

    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) noexcept override {
        ++calls;
        if (member != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (params && params->cArgs) return DISP_E_BADPARAMCOUNT;
        if (!result) return S_OK;
        return VariantCopy(result, const_cast<VARIANT*>(&value_.get()));
    }

private:
    unique_variant value_;
};

// Something that is an object but not an automation object.
class foreign_unknown final : public implements<foreign_unknown, unguarded<IPersist>> {
public:
    STDMETHODIMP GetClassID(CLSID* clsid) noexcept override {
        if (clsid) *clsid = GUID_NULL;
        return E_FAIL;
    }
};

// Record information for records that have no fields: every record is
// empty, copies and clears succeed, everything else is refused.
class foreign_record final : public implements<foreign_record, unguarded<IRecordInfo>> {
public:
    STDMETHODIMP RecordInit(PVOID) noexcept override { return S_OK; }
    STDMETHODIMP RecordClear(PVOID) noexcept override { return S_OK; }
    STDMETHODIMP RecordCopy(PVOID, PVOID) noexcept override { return S_OK; }
    STDMETHODIMP GetGuid(GUID* guid) noexcept override {
        if (!guid) return E_POINTER;
        *guid = GUID_NULL;
        return S_OK;
    }
    STDMETHODIMP GetName(BSTR* name) noexcept override {
        if (name) *name = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetSize(ULONG* size) noexcept override {
        if (!size) return E_POINTER;
        *size = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(ITypeInfo** out) noexcept override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetField(PVOID, LPCOLESTR, VARIANT*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetFieldNoCopy(PVOID, LPCOLESTR, VARIANT*, PVOID*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP PutField(ULONG, PVOID, LPCOLESTR, VARIANT*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP PutFieldNoCopy(ULONG, PVOID, LPCOLESTR, VARIANT*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetFieldNames(ULONG* count, BSTR*) noexcept override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP_(BOOL) IsMatchingType(IRecordInfo* other) noexcept override { return other == this; }
    STDMETHODIMP_(PVOID) RecordCreate() noexcept override { return nullptr; }
    STDMETHODIMP RecordCreateCopy(PVOID, PVOID* copy) noexcept override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP RecordDestroy(PVOID) noexcept override { return S_OK; }
};

}  // namespace tav::reliability
