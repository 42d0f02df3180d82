#pragma once
// IDispatch for the host side's own objects (event sinks, stand-ins a test
// hands a control): no type information, and names, if any, from the class's
// own table:
//
//   struct answer final : untyped_dispatch<answer> {
//       static std::span<const dispatch_name> names() noexcept { return table; }
//       STDMETHODIMP Invoke(...) noexcept override;
//   };
//
// It shares nothing with the control framework's dispatch code, so that a fault
// there cannot also sit in what the tests and the demo watch it with.
#include <windows.h>

#include <oaidl.h>

#include "framework/implements.h"

#include <span>
#include <string_view>

namespace tav::support {

struct dispatch_name {
    std::wstring_view name;
    DISPID id;
};

template <class Derived, class... More>
class untyped_dispatch : public implements<Derived, IDispatch, More...> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;  // there are none to index
    }
    // Only a member's name is looked up (case-blind, as automation does); names
    // of arguments are unknown.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override {
        if (count && (!names || !ids)) return E_POINTER;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (!count || !names[0]) return DISP_E_UNKNOWNNAME;
        for (const dispatch_name& entry : Derived::names()) {
            if (CompareStringOrdinal(names[0], -1, entry.name.data(), static_cast<int>(entry.name.size()), TRUE) !=
                CSTR_EQUAL)
                continue;
            ids[0] = entry.id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
        return DISP_E_UNKNOWNNAME;
    }

    // A class without a table of its own has no names.
    static std::span<const dispatch_name> names() noexcept { return {}; }
};

}  // namespace tav::support
