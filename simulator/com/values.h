#pragma once
// Owners of the automation values the simulated objects hand around: a BSTR,
// a VARIANT, a SAFEARRAY (and a scoped lock on its data).
#include <windows.h>

#include <oleauto.h>

#include "simulator/com/unique_handle.h"

#include <new>
#include <string_view>

namespace tav::sim {

// Privately an owner: a null BSTR is the empty string, as automation treats
// it, so it has no bool test.
class unique_bstr : unique_handle<BSTR, SysFreeString> {
public:
    unique_bstr() noexcept = default;
    // Throws std::bad_alloc when the allocation fails.
    explicit unique_bstr(std::wstring_view text)
        : unique_handle(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
        if (!get()) throw std::bad_alloc();
    }

    using unique_handle::detach;
    using unique_handle::get;
    using unique_handle::put;

    std::wstring_view view() const noexcept { return view_of(get()); }
    static std::wstring_view view_of(const BSTR s) noexcept {
        return s ? std::wstring_view(s, SysStringLen(s)) : std::wstring_view();
    }
};

// It contains the VARIANT, it is not one: nothing overwrites the value
// without clearing it first.
class unique_variant {
public:
    unique_variant() noexcept { VariantInit(&v_); }
    unique_variant(unique_variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
    unique_variant& operator=(unique_variant&& other) noexcept {
        if (this != &other) {
            reset();
            v_ = other.v_;
            VariantInit(&other.v_);
        }
        return *this;
    }
    unique_variant(const unique_variant&) = delete;
    unique_variant& operator=(const unique_variant&) = delete;
    ~unique_variant() { reset(); }

    const VARIANT& get() const noexcept { return v_; }
    VARIANT* addr() noexcept { return &v_; }
    // Clears the old value, then hands out the VARIANT for an out-parameter.
    VARIANT* put() noexcept {
        reset();
        return &v_;
    }
    // Moves the value into a caller's VARIANT (empty or uninitialised).
    void detach_to(VARIANT* out) noexcept {
        *out = v_;
        VariantInit(&v_);
    }
    void reset() noexcept {
        VariantClear(&v_);
        VariantInit(&v_);
    }

    static unique_variant of_i4(LONG value) noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_I4;
        V_I4(&r.v_) = value;
        return r;
    }
    // The value that marks an optional argument left out.
    static unique_variant missing() noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_ERROR;
        V_ERROR(&r.v_) = DISP_E_PARAMNOTFOUND;
        return r;
    }
    // Adopt a reference or an array the caller owns.
    static unique_variant of_dispatch(IDispatch* owned) noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_DISPATCH;
        V_DISPATCH(&r.v_) = owned;
        return r;
    }
    static unique_variant of_bytes(SAFEARRAY* owned) noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_ARRAY | VT_UI1;
        V_ARRAY(&r.v_) = owned;
        return r;
    }

private:
    VARIANT v_;
};

class unique_safearray : public unique_handle<SAFEARRAY*, SafeArrayDestroy> {
public:
    // A one-dimensional array of count bytes, indexed from 0; empty on failure.
    static unique_safearray bytes(ULONG count) noexcept {
        return unique_safearray(SafeArrayCreateVector(VT_UI1, 0, count));
    }

private:
    explicit unique_safearray(SAFEARRAY* a) noexcept : unique_handle(a) {}
};

// Keeps a SAFEARRAY's data locked and addressable for one scope.
class safearray_lock {
public:
    explicit safearray_lock(SAFEARRAY* a) noexcept : a_(a) {
        hr_ = a ? SafeArrayAccessData(a, &data_) : E_INVALIDARG;
        if (FAILED(hr_)) a_ = nullptr;
    }
    safearray_lock(const safearray_lock&) = delete;
    safearray_lock& operator=(const safearray_lock&) = delete;
    ~safearray_lock() {
        if (a_) SafeArrayUnaccessData(a_);
    }

    HRESULT status() const noexcept { return hr_; }
    template <class T = void>
    T* data() const noexcept { return static_cast<T*>(data_); }

private:
    SAFEARRAY* a_;
    void* data_ = nullptr;
    HRESULT hr_;
};

}  // namespace tav::sim
