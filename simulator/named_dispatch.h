#pragma once
// IDispatch without a type library, for the simulated objects: names come from
// the class's own table (`static constexpr member_name names[]`), Invoke is
// the class's own. Names are matched without regard to case, as scripts expect.
#include <windows.h>

#include <oaidl.h>

#include "simulator/com/object.h"

#include <span>
#include <string_view>

namespace tav::sim {

struct member_name {
    std::wstring_view name;
    DISPID id;
};

HRESULT ids_of_names(std::span<const member_name> table, LPOLESTR* names, UINT count, DISPID* ids) noexcept;

// The argument at `index` in call order (DISPPARAMS holds them last to first), or nullptr.
const VARIANT* argument_at(const DISPPARAMS* params, UINT index) noexcept;
UINT argument_count(const DISPPARAMS* params) noexcept;

template <class Derived, class... Interfaces>
class named_dispatch : public com_object<Derived, Interfaces...> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override {
        return ids_of_names(Derived::names, names, count, ids);
    }
};

}  // namespace tav::sim
