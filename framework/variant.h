#pragma once
// Owner of one VARIANT. It contains the VARIANT, it is not one: nothing can
// overwrite the value without clearing it first.
#include <windows.h>

#include <oleauto.h>

#include <utility>

namespace tav {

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

    // Adopts the value of v and leaves v empty.
    static unique_variant attach(VARIANT& v) noexcept {
        unique_variant r;
        r.v_ = v;
        VariantInit(&v);
        return r;
    }
    // A deep copy of v (by-reference values stay references).
    static HRESULT copy_of(const VARIANT& v, unique_variant& out) noexcept {
        return VariantCopy(out.put(), const_cast<VARIANT*>(&v));
    }

    const VARIANT& get() const noexcept { return v_; }
    VARIANT* addr() noexcept { return &v_; }
    VARTYPE type() const noexcept { return V_VT(&v_); }

    // Clears the old value first, then hands out the VARIANT for an out-parameter.
    VARIANT* put() noexcept {
        reset();
        return &v_;
    }
    // Moves the value into a caller's VARIANT (which must be empty or uninitialised).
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
    static unique_variant of_r4(float value) noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_R4;
        V_R4(&r.v_) = value;
        return r;
    }
    static unique_variant of_r8(double value) noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_R8;
        V_R8(&r.v_) = value;
        return r;
    }
    // The value that marks an optional argument left out.
    static unique_variant missing() noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_ERROR;
        V_ERROR(&r.v_) = DISP_E_PARAMNOTFOUND;
        return r;
    }
    // Adopts an interface reference the caller owns.
    static unique_variant of_dispatch(IDispatch* owned) noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_DISPATCH;
        V_DISPATCH(&r.v_) = owned;
        return r;
    }
    // Adopts a SAFEARRAY the caller owns, typed vt | VT_ARRAY.
    static unique_variant of_array(SAFEARRAY* owned, VARTYPE element) noexcept {
        unique_variant r;
        V_VT(&r.v_) = static_cast<VARTYPE>(VT_ARRAY | element);
        V_ARRAY(&r.v_) = owned;
        return r;
    }
    // A by-reference VARIANT pointing at target, which must outlive it.
    static unique_variant by_ref(VARIANT* target) noexcept {
        unique_variant r;
        V_VT(&r.v_) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&r.v_) = target;
        return r;
    }

private:
    VARIANT v_;
};

}  // namespace tav
