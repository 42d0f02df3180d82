#include "generators/typelib_writer/type_library_writer.h"

#include "framework/com_ptr.h"
#include "generators/typelib_writer/dispinterface_records.h"

#include <vector>

namespace tav::generators {
namespace {

namespace td = type_description;

void check(HRESULT hr, const char* step) {
    if (FAILED(hr)) throw write_error{hr, step};
}

// The creation interfaces take non-const strings.
LPOLESTR text(std::wstring& s) { return s.data(); }

TYPEKIND kind_of(td::type_kind kind) {
    switch (kind) {
        case td::type_kind::dual_interface: return TKIND_INTERFACE;
        case td::type_kind::dispinterface: return TKIND_DISPATCH;
        case td::type_kind::coclass: return TKIND_COCLASS;
    }
    return TKIND_MAX;
}

// One function: its parameter descriptions, and the value types that the
// by-reference ones point at (sized once, so the pointers stay valid).
class function_description {
public:
    function_description(const td::member& member, td::type_kind kind, unsigned slot)
        : values_(member.parameters.size()), params_(member.parameters.size()) {
        for (size_t i = 0; i < member.parameters.size(); ++i) {
            const td::parameter& p = member.parameters[i];
            ELEMDESC& e = params_[i];
            if (p.by_reference) {
                values_[i].vt = p.type;
                e.tdesc.vt = VT_PTR;
                e.tdesc.lptdesc = &values_[i];
            } else {
                e.tdesc.vt = p.type;
            }
            e.paramdesc.wParamFlags = p.flags;
        }
        const bool dual = kind == td::type_kind::dual_interface;
        desc_.memid = member.dispid;
        desc_.lprgelemdescParam = params_.empty() ? nullptr : params_.data();
        desc_.funckind = dual ? FUNC_PUREVIRTUAL : FUNC_DISPATCH;
        desc_.invkind = member.invoke;
        desc_.callconv = CC_STDCALL;
        desc_.cParams = static_cast<SHORT>(params_.size());
        // After IDispatch's seven slots.
        desc_.oVft = dual ? static_cast<SHORT>((7 + slot) * sizeof(void*)) : 0;
        desc_.elemdescFunc.tdesc.vt = dual ? VT_HRESULT : VT_VOID;
    }
    FUNCDESC* get() { return &desc_; }

private:
    std::vector<TYPEDESC> values_;
    std::vector<ELEMDESC> params_;
    FUNCDESC desc_{};
};

// The function's name, then its parameters' names; unnamed ones stay out.
void name_function(ICreateTypeInfo* info, unsigned index, const td::member& member) {
    std::vector<std::wstring> names{std::wstring(member.name)};
    for (const td::parameter& p : member.parameters)
        if (!p.name.empty()) names.emplace_back(p.name);
    std::vector<LPOLESTR> pointers;
    for (std::wstring& n : names) pointers.push_back(text(n));
    check(info->SetFuncAndParamNames(index, pointers.data(), static_cast<UINT>(pointers.size())),
          "SetFuncAndParamNames");
}

void add_functions(ICreateTypeInfo* info, const td::type& type) {
    for (unsigned i = 0; i < type.members.size(); ++i) {
        function_description function(type.members[i], type.kind, i);
        check(info->AddFuncDesc(i, function.get()), "AddFuncDesc");
        name_function(info, i, type.members[i]);
    }
}

void derive_from(ICreateTypeInfo* info, ITypeInfo* base) {
    HREFTYPE ref = 0;
    check(info->AddRefTypeInfo(base, &ref), "AddRefTypeInfo(base)");
    check(info->AddImplType(0, ref), "AddImplType(base)");
}

void implement(ICreateTypeInfo* info, UINT index, ITypeInfo* interface_info, INT flags) {
    HREFTYPE ref = 0;
    check(info->AddRefTypeInfo(interface_info, &ref), "AddRefTypeInfo(interface)");
    check(info->AddImplType(index, ref), "AddImplType(interface)");
    check(info->SetImplTypeFlags(index, flags), "SetImplTypeFlags");
}

com_ptr<ITypeInfo> idispatch_of_stdole() {
    com_ptr<ITypeLib> stdole;
    check(LoadRegTypeLib(td::stdole_guid, td::stdole_major, td::stdole_minor, LOCALE_NEUTRAL, stdole.put()),
          "LoadRegTypeLib(stdole2)");
    com_ptr<ITypeInfo> dispatch;
    check(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.put()), "GetTypeInfoOfGuid(IDispatch)");
    return dispatch;
}

}  // namespace

void save_type_library(const td::library& library, SYSKIND syskind, const std::wstring& path) {
    std::wstring file = path;
    com_ptr<ICreateTypeLib2> lib;
    check(CreateTypeLib2(syskind, text(file), lib.put()), "CreateTypeLib2");

    std::wstring name(library.name), help(library.help_string);
    GUID libid = library.guid;
    check(lib->SetName(text(name)), "SetName");
    check(lib->SetDocString(text(help)), "SetDocString");
    check(lib->SetGuid(libid), "SetGuid");
    check(lib->SetVersion(library.major, library.minor), "SetVersion");
    check(lib->SetLcid(library.lcid), "SetLcid");
    check(lib->SetLibFlags(library.flags), "SetLibFlags");

    // Every type first, in order, so that a class can name an interface that follows it.
    std::vector<com_ptr<ICreateTypeInfo>> creators;
    std::vector<com_ptr<ITypeInfo>> infos;
    for (const td::type& type : library.types) {
        std::wstring type_name(type.name);
        com_ptr<ICreateTypeInfo> creator;
        check(lib->CreateTypeInfo(text(type_name), kind_of(type.kind), creator.put()), "CreateTypeInfo");
        check(creator->SetGuid(type.guid), "SetGuid(type)");
        check(creator->SetVersion(type.major, type.minor), "SetVersion(type)");
        com_ptr<ITypeInfo> info;
        check(creator.query(info), "QueryInterface(ITypeInfo)");
        creators.push_back(std::move(creator));
        infos.push_back(std::move(info));
    }

    const com_ptr<ITypeInfo> dispatch = idispatch_of_stdole();
    for (size_t i = 0; i < library.types.size(); ++i) {
        const td::type& type = library.types[i];
        ICreateTypeInfo* creator = creators[i].get();
        if (type.kind == td::type_kind::coclass) {
            implement(creator, 0, infos[type.default_interface].get(), IMPLTYPEFLAG_FDEFAULT);
            implement(creator, 1, infos[type.default_source].get(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
        } else {
            derive_from(creator, dispatch.get());
            add_functions(creator, type);
        }
        check(creator->SetTypeFlags(type.flags), "SetTypeFlags");
    }
    for (com_ptr<ICreateTypeInfo>& creator : creators) check(creator->LayOut(), "LayOut");
    check(lib->SaveAllChanges(), "SaveAllChanges");
}

void write_type_library(const td::library& library, SYSKIND syskind, const std::wstring& path) {
    save_type_library(library, syskind, path);  // and let go of it before the file is rewritten
    std::vector<dispinterface_record> dispinterfaces;
    for (size_t i = 0; i < library.types.size(); ++i)
        if (library.types[i].kind == td::type_kind::dispinterface)
            dispinterfaces.push_back({static_cast<unsigned>(i), static_cast<unsigned>(library.types[i].members.size())});
    const unsigned pointer_size = syskind == SYS_WIN64 ? 8 : 4;
    store_dispinterfaces_as_their_own(path, dispinterfaces, pointer_size);
}

}  // namespace tav::generators
