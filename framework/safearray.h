#pragma once
// Owner of one SAFEARRAY, and a scoped lock on its data.
#include <windows.h>

#include <oleauto.h>

#include <utility>

namespace tav {

class unique_safearray {
public:
    unique_safearray() noexcept = default;
    unique_safearray(unique_safearray&& other) noexcept : a_(std::exchange(other.a_, nullptr)) {}
    unique_safearray& operator=(unique_safearray&& other) noexcept {
        if (this != &other) reset(std::exchange(other.a_, nullptr));
        return *this;
    }
    unique_safearray(const unique_safearray&) = delete;
    unique_safearray& operator=(const unique_safearray&) = delete;
    ~unique_safearray() { reset(); }

    static unique_safearray attach(SAFEARRAY* a) noexcept {
        unique_safearray r;
        r.a_ = a;
        return r;
    }
    // A one-dimensional array of count bytes, indexed from 0. Empty on failure.
    static unique_safearray bytes(ULONG count) noexcept {
        return attach(SafeArrayCreateVector(VT_UI1, 0, count));
    }

    SAFEARRAY* get() const noexcept { return a_; }
    explicit operator bool() const noexcept { return a_ != nullptr; }

    SAFEARRAY** put() noexcept {
        reset();
        return &a_;
    }
    [[nodiscard]] SAFEARRAY* detach() noexcept { return std::exchange(a_, nullptr); }
    void reset(SAFEARRAY* a = nullptr) noexcept {
        SAFEARRAY* old = std::exchange(a_, a);
        if (old && old != a) SafeArrayDestroy(old);
    }

private:
    SAFEARRAY* a_ = nullptr;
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
