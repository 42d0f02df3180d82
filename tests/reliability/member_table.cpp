#include "tests/reliability/member_table.h"

#include "framework/bstr.h"
#include "framework/com_ptr.h"

namespace tav::reliability {
namespace {

com_ptr<ITypeInfo> vtable_view(IDispatch* control) {
    com_ptr<ITypeInfo> dispatch_view;
    com_ptr<ITypeInfo> vtable;
    if (FAILED(control->GetTypeInfo(0, 0, dispatch_view.put()))) return vtable;
    HREFTYPE ref = 0;
    if (SUCCEEDED(dispatch_view->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)))
        dispatch_view->GetRefTypeInfo(ref, vtable.put());
    return vtable ? std::move(vtable) : std::move(dispatch_view);
}

WORD dispatch_flag(INVOKEKIND kind) noexcept {
    switch (kind) {
        case INVOKE_PROPERTYGET: return DISPATCH_PROPERTYGET;
        case INVOKE_PROPERTYPUT: return DISPATCH_PROPERTYPUT;
        case INVOKE_PROPERTYPUTREF: return DISPATCH_PROPERTYPUTREF;
        default: return DISPATCH_METHOD;
    }
}

}  // namespace

std::vector<member_signature> members_of(IDispatch* control) {
    std::vector<member_signature> members;
    const com_ptr<ITypeInfo> info = vtable_view(control);
    if (!info) return members;
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) return members;
    const UINT count = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(i, &function))) continue;
        member_signature m;
        m.id = function->memid;
        m.flags = dispatch_flag(function->invkind);
        for (SHORT p = 0; p < function->cParams; ++p) {
            const ELEMDESC& element = function->lprgelemdescParam[p];
            if (element.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) {
                m.returns_value = true;
                continue;
            }
            const bool by_reference = element.tdesc.vt == VT_PTR && element.tdesc.lptdesc;
            m.parameters.push_back({by_reference ? element.tdesc.lptdesc->vt : element.tdesc.vt, by_reference});
        }
        BSTR names[16] = {};
        UINT named = 0;
        info->GetNames(m.id, names, 16, &named);
        for (UINT n = 0; n < named; ++n) {
            unique_bstr name = unique_bstr::attach(names[n]);
            if (n == 0)
                m.name.assign(name.view());
            else
                m.parameter_names.emplace_back(name.view());
        }
        info->ReleaseFuncDesc(function);
        members.push_back(std::move(m));
    }
    return members;
}

}  // namespace tav::reliability
