#pragma once
// Owner of one SAFEARRAY, and a scoped lock on its data.
#include <windows.h>

#include <oleauto.h>

#include "framework/unique_handle.h"

namespace tav {

class unique_safearray : public unique_handle<closed_by<SAFEARRAY*, SafeArrayDestroy>> {
public:
    using unique_handle::unique_handle;

    static unique_safearray attach(SAFEARRAY* a) noexcept { return unique_safearray(a); }
    // A one-dimensional array of count bytes, indexed from 0. Empty on failure.
    static unique_safearray bytes(ULONG count) noexcept {
        return attach(SafeArrayCreateVector(VT_UI1, 0, count));
    }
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

}  // namespace tav
