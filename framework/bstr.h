#pragma once
// Owner of one BSTR. A null BSTR is the empty string, as automation treats it.
#include <windows.h>

#include <oleauto.h>

#include "framework/unique_handle.h"

#include <new>
#include <string_view>

namespace tav {

// Privately an owner: a null BSTR is a value here, so it has no bool test.
class unique_bstr : unique_handle<closed_by<BSTR, SysFreeString>> {
    using owner = unique_handle<closed_by<BSTR, SysFreeString>>;

public:
    unique_bstr() noexcept = default;

    // Throws std::bad_alloc when the allocation fails.
    explicit unique_bstr(std::wstring_view text) : owner(make(text)) {}
    static unique_bstr attach(BSTR s) noexcept {
        unique_bstr r;
        r.reset(s);
        return r;
    }
    // Copies s, whoever owns it; a null s gives the empty string.
    static unique_bstr copy_of(const BSTR s) { return unique_bstr(view_of(s)); }

    using owner::detach;
    using owner::get;
    using owner::put;
    using owner::reset;
    UINT length() const noexcept { return SysStringLen(get()); }
    bool empty() const noexcept { return length() == 0; }
    std::wstring_view view() const noexcept { return view_of(get()); }

    static std::wstring_view view_of(const BSTR s) noexcept {
        return s ? std::wstring_view(s, SysStringLen(s)) : std::wstring_view();
    }

private:
    static BSTR make(std::wstring_view text) {
        BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!s) throw std::bad_alloc();
        return s;
    }
};

}  // namespace tav
