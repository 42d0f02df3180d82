#pragma once
// Owner of one BSTR. A null BSTR is the empty string, as automation treats it.
#include <windows.h>

#include <oleauto.h>

#include <new>
#include <string_view>
#include <utility>

namespace tav {

class unique_bstr {
public:
    unique_bstr() noexcept = default;
    unique_bstr(unique_bstr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    unique_bstr& operator=(unique_bstr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.s_, nullptr));
        return *this;
    }
    unique_bstr(const unique_bstr&) = delete;
    unique_bstr& operator=(const unique_bstr&) = delete;
    ~unique_bstr() { reset(); }

    // Throws std::bad_alloc when the allocation fails.
    explicit unique_bstr(std::wstring_view text) : s_(make(text)) {}
    static unique_bstr attach(BSTR s) noexcept {
        unique_bstr r;
        r.s_ = s;
        return r;
    }
    // Copies s, whoever owns it; a null s gives the empty string.
    static unique_bstr copy_of(const BSTR s) { return unique_bstr(view_of(s)); }

    BSTR get() const noexcept { return s_; }
    UINT length() const noexcept { return SysStringLen(s_); }
    bool empty() const noexcept { return length() == 0; }
    std::wstring_view view() const noexcept { return view_of(s_); }

    BSTR* put() noexcept {
        reset();
        return &s_;
    }
    [[nodiscard]] BSTR detach() noexcept { return std::exchange(s_, nullptr); }
    void reset(BSTR s = nullptr) noexcept {
        BSTR old = std::exchange(s_, s);
        if (old && old != s) SysFreeString(old);
    }

    static std::wstring_view view_of(const BSTR s) noexcept {
        return s ? std::wstring_view(s, SysStringLen(s)) : std::wstring_view();
    }

private:
    static BSTR make(std::wstring_view text) {
        BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!s) throw std::bad_alloc();
        return s;
    }
    BSTR s_ = nullptr;
};

}  // namespace tav
