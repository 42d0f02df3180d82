#include "simulator/named_dispatch.h"

namespace tav::sim {
namespace {

bool same_name(std::wstring_view a, const wchar_t* b) noexcept {
    const int length = static_cast<int>(a.size());
    if (lstrlenW(b) != length) return false;
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), length, b, length) == CSTR_EQUAL;
}

}  // namespace

HRESULT ids_of_names(std::span<const member_name> table, LPOLESTR* names, UINT count, DISPID* ids) noexcept {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    for (const member_name& member : table) {
        if (names[0] && same_name(member.name, names[0])) {
            ids[0] = member.id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // no named arguments
        }
    }
    return DISP_E_UNKNOWNNAME;
}

const VARIANT* argument_at(const DISPPARAMS* params, UINT index) noexcept {
    if (!params || !params->rgvarg || index >= params->cArgs) return nullptr;
    return &params->rgvarg[params->cArgs - 1 - index];
}

UINT argument_count(const DISPPARAMS* params) noexcept { return params ? params->cArgs : 0; }

}  // namespace tav::sim
