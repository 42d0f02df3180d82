#pragma once
// The functions of a dual interface's vtable view, read from the type library
// once and kept: late-bound calls find their member and its parameters here
// instead of asking the type info for a fresh copy of every description on
// every call.
#include <windows.h>

#include <oaidl.h>

#include "framework/com_ptr.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

class dispatch_table {
public:
    // The table of dual, made on first use; a new one after the module's
    // type library was replaced. Fails with error information.
    static HRESULT of(REFIID dual, std::shared_ptr<const dispatch_table>& out) noexcept;

    dispatch_table(const dispatch_table&) = delete;
    dispatch_table& operator=(const dispatch_table&) = delete;
    ~dispatch_table();

    ITypeInfo* type_info() const noexcept { return info_.get(); }

    // The function for member and one of the invoke kinds flags allows, tried
    // as a method first, then as property get, put and putref; kind is the
    // one found. Null when there is none.
    const FUNCDESC* find(DISPID member, WORD flags, WORD& kind) const noexcept;

    // The identifier of one of the interface's own functions by its name in
    // any case, or DISPID_UNKNOWN (inherited members are not in the table).
    DISPID id_of(std::wstring_view name) const noexcept;

private:
    struct function {
        FUNCDESC* description;
        std::wstring name;
    };

    dispatch_table() noexcept = default;
    HRESULT load(com_ptr<ITypeInfo> info);

    com_ptr<ITypeInfo> info_;
    std::vector<function> functions_;
};

}  // namespace tav
