#include "framework/dispatch_table.h"

#include "framework/bstr.h"
#include "framework/error.h"
#include "framework/srw_lock.h"
#include "framework/type_library.h"

namespace tav {
namespace {

struct cached_table {
    IID dual;
    std::shared_ptr<const dispatch_table> table;
};

struct table_cache {
    srw_lock lock;
    std::vector<cached_table> tables;  // one per dual interface: a handful
};

constinit table_cache cache;

bool same_name(std::wstring_view a, std::wstring_view b) noexcept {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}

}  // namespace

HRESULT dispatch_table::of(REFIID dual, std::shared_ptr<const dispatch_table>& out) noexcept {
    return guarded([&]() -> HRESULT {
        table_cache& c = cache;
        const srw_lock::hold held(c.lock);
        for (const cached_table& t : c.tables) {
            if (t.dual == dual) {
                out = t.table;
                return S_OK;
            }
        }
        com_ptr<ITypeInfo> info;
        TAV_RETURN_IF_FAILED(vtable_type_info_of(dual, info));
        std::shared_ptr<dispatch_table> made(new dispatch_table());
        TAV_RETURN_IF_FAILED(made->load(std::move(info)));
        c.tables.push_back({dual, made});
        out = std::move(made);
        return S_OK;
    });
}

HRESULT dispatch_table::load(com_ptr<ITypeInfo> info) {
    info_ = std::move(info);
    TYPEATTR* attributes = nullptr;
    HRESULT hr = info_->GetTypeAttr(&attributes);
    if (FAILED(hr)) return raise(hr, L"The interface's type information cannot be read");
    const UINT count = attributes->cFuncs;
    info_->ReleaseTypeAttr(attributes);
    functions_.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* description = nullptr;
        if (FAILED(info_->GetFuncDesc(i, &description))) continue;
        unique_bstr name;
        UINT names = 0;
        info_->GetNames(description->memid, name.put(), 1, &names);
        try {
            functions_.push_back({description, std::wstring(name.view())});
        } catch (...) {
            info_->ReleaseFuncDesc(description);
            throw;
        }
    }
    return S_OK;
}

dispatch_table::~dispatch_table() {
    for (const function& f : functions_) info_->ReleaseFuncDesc(f.description);
}

const FUNCDESC* dispatch_table::find(DISPID member, WORD flags, WORD& kind) const noexcept {
    for (const WORD candidate : {WORD(DISPATCH_METHOD), WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_PROPERTYPUT),
                                 WORD(DISPATCH_PROPERTYPUTREF)}) {
        if (!(flags & candidate)) continue;
        for (const function& f : functions_) {
            if (f.description->memid == member && static_cast<WORD>(f.description->invkind) == candidate) {
                kind = candidate;
                return f.description;
            }
        }
    }
    return nullptr;
}

DISPID dispatch_table::id_of(std::wstring_view name) const noexcept {
    for (const function& f : functions_)
        if (same_name(f.name, name)) return f.description->memid;
    return DISPID_UNKNOWN;
}

}  // namespace tav
