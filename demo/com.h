#pragma once
// Owners of the COM values the demo host holds: an interface pointer, a BSTR,
// a VARIANT. The host's own; it runs nothing of the controls' code.
#include <windows.h>

#include <oleauto.h>
#include <unknwn.h>

#include <new>
#include <string_view>
#include <utility>

namespace tav::demo {

template <class T>
class com_ptr {
public:
    com_ptr() noexcept = default;
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    com_ptr& operator=(com_ptr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    ~com_ptr() { reset(); }

    // Adopts a reference the caller already owns.
    static com_ptr attach(T* p) noexcept {
        com_ptr r;
        r.p_ = p;
        return r;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // Releases what is held, then hands out the slot for an out-parameter.
    T** put() noexcept {
        reset();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    void reset(T* p = nullptr) noexcept {
        if (T* old = std::exchange(p_, p)) old->Release();
    }

private:
    T* p_ = nullptr;
};

// A null BSTR is the empty string, as automation treats it.
class unique_bstr {
public:
    unique_bstr() noexcept = default;
    // Throws std::bad_alloc when the allocation fails.
    explicit unique_bstr(std::wstring_view text)
        : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
        if (!s_) throw std::bad_alloc();
    }
    unique_bstr(const unique_bstr&) = delete;
    unique_bstr& operator=(const unique_bstr&) = delete;
    ~unique_bstr() { SysFreeString(s_); }

    BSTR get() const noexcept { return s_; }
    // Frees what is held, then hands out the slot for an out-parameter.
    BSTR* put() noexcept {
        SysFreeString(std::exchange(s_, nullptr));
        return &s_;
    }
    [[nodiscard]] BSTR detach() noexcept { return std::exchange(s_, nullptr); }
    bool empty() const noexcept { return SysStringLen(s_) == 0; }
    std::wstring_view view() const noexcept { return view_of(s_); }

    static std::wstring_view view_of(const BSTR s) noexcept {
        return s ? std::wstring_view(s, SysStringLen(s)) : std::wstring_view();
    }

private:
    BSTR s_ = nullptr;
};

class unique_variant {
public:
    unique_variant() noexcept { VariantInit(&v_); }
    unique_variant(const unique_variant&) = delete;
    unique_variant& operator=(const unique_variant&) = delete;
    ~unique_variant() { VariantClear(&v_); }

    const VARIANT& get() const noexcept { return v_; }
    VARIANT* addr() noexcept { return &v_; }
    // Clears the old value, then hands out the VARIANT for an out-parameter.
    VARIANT* put() noexcept {
        VariantClear(&v_);
        VariantInit(&v_);
        return &v_;
    }

private:
    VARIANT v_;
};

}  // namespace tav::demo
