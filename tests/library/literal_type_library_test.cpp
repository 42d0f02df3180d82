// The type library in tavlayer.ocx against values written out here by hand,
// the ones existing hosts were built against. Nothing comes from
// library/type_description.h, which the library is written from: a wrong
// digit there must fail here. Each build is read by a program of its own
// bitness, so the slots and table sizes are this build's.
#include "tests/library/literal_values.h"
#include "tests/library/type_info_owners.h"
#include "tests/support/built_library.h"

#include "framework/bstr.h"
#include "framework/com_ptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tav {
namespace {

using literal::text_of;
using testing::func_desc;
using testing::name_of;
using testing::names_of;
using testing::type_attr;

constexpr bool win64 = sizeof(void*) == 8;

// A parameter as the type library declares it; name nullptr: unnamed.
struct param {
    const wchar_t* name;
    VARTYPE type;
    bool by_reference;
    USHORT flags;
};
constexpr USHORT in = PARAMFLAG_FIN;
constexpr USHORT in_out = PARAMFLAG_FIN | PARAMFLAG_FOUT;
constexpr USHORT retval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

struct member {
    const wchar_t* name;
    MEMBERID dispid;
    INVOKEKIND invoke;
    std::vector<param> params;  // the result last, as the dual form declares it
    SHORT slot32, slot64;       // offset in the function table
};

struct dual_interface {
    int index;
    const wchar_t* name;
    const wchar_t* iid;
    WORD major, minor;
    SHORT table32, table64;  // cbSizeVft: IDispatch's seven slots and the members'
    std::vector<member> members;
};

const dual_interface duals[] = {
    {0, L"_RegTav", literal::reg_tav_interface, 1, 3, 52, 104,
     {
         {L"GetTemplate", 0x60030001, INVOKE_FUNC, {{nullptr, VT_BSTR, true, retval}}, 28, 56},
         {L"Create", 0x60030004, INVOKE_FUNC, {}, 32, 64},
         {L"Remove", 0x60030005, INVOKE_FUNC, {}, 36, 72},
         {L"Run", 0x60030006, INVOKE_FUNC, {}, 40, 80},
         {L"SetPriority", 0x60030008, INVOKE_FUNC, {{L"pPro", VT_I4, true, in_out}}, 44, 88},
         {L"GetDeviceSerial", 0x6003000A, INVOKE_FUNC, {{nullptr, VT_BSTR, true, retval}}, 48, 96},
     }},
    {2, L"_VerTav", literal::ver_tav_interface, 1, 5, 64, 128,
     {
         {L"Create", 0x60030033, INVOKE_FUNC, {}, 28, 56},
         {L"SetPriority", 0x68030032, INVOKE_PROPERTYPUT, {{nullptr, VT_I2, false, in}}, 32, 64},
         {L"Remove", 0x60030034, INVOKE_FUNC, {}, 36, 72},
         {L"Run", 0x60030035, INVOKE_FUNC, {}, 40, 80},
         {L"SetTemplate", 0x60030036, INVOKE_FUNC, {{L"inphex", VT_BSTR, true, in_out}}, 44, 88},
         {L"Results", 0x60030038, INVOKE_FUNC, {{nullptr, VT_I4, true, retval}}, 48, 96},
         {L"SaveImage", 0x6003003C, INVOKE_FUNC, {{L"mpath", VT_BSTR, true, in_out}}, 52, 104},
         {L"Compare", 0x6003003D, INVOKE_FUNC,
          {{L"regtemp", VT_BSTR, true, in_out},
           {L"mscore", VT_R8, true, in_out},
           {L"slevel", VT_R8, true, in_out},
           {nullptr, VT_I4, true, retval}},
          56, 112},
         {L"GetDeviceSerial", 0x6003003F, INVOKE_FUNC, {{nullptr, VT_BSTR, true, retval}}, 60, 120},
     }},
};

struct event_interface {
    int index;
    const wchar_t* name;
};
const event_interface events[] = {{4, L"__RegTav"}, {5, L"__VerTav"}};

struct control_class {
    int index;
    const wchar_t* name;
    const wchar_t* default_interface;
    const wchar_t* default_source;
};
const control_class classes[] = {
    {1, L"RegTav", literal::reg_tav_interface, literal::reg_tav_events},
    {3, L"VerTav", literal::ver_tav_interface, literal::ver_tav_events},
};

constexpr WORD dual_flags =
    TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
constexpr WORD event_flags = TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;

// IUnknown's and IDispatch's methods, which a dual interface's dispatch view
// lists, restricted, before its own.
const wchar_t* const inherited[] = {L"QueryInterface", L"AddRef",        L"Release", L"GetTypeInfoCount",
                                    L"GetTypeInfo",    L"GetIDsOfNames", L"Invoke"};

com_ptr<ITypeInfo> referenced(ITypeInfo* info, int impl_index) {
    HREFTYPE ref = 0;
    com_ptr<ITypeInfo> out;
    if (SUCCEEDED(info->GetRefTypeOfImplType(impl_index, &ref))) info->GetRefTypeInfo(ref, out.put());
    return out;
}

std::wstring guid_of(ITypeInfo* info) {
    if (!info) return L"(none)";
    type_attr attr(info);
    return attr ? text_of(attr->guid) : L"(no attributes)";
}

// The member's name, then the names of its named parameters.
std::vector<std::wstring> declared_names(const member& m) {
    std::vector<std::wstring> names{m.name};
    for (const param& p : m.params)
        if (p.name) names.emplace_back(p.name);
    return names;
}

void expect_no_help(ITypeInfo* info, MEMBERID id) {
    unique_bstr help, file;
    DWORD context = 1;
    ASSERT_EQ(info->GetDocumentation(id, nullptr, help.put(), &context, file.put()), S_OK);
    EXPECT_TRUE(help.empty());
    EXPECT_EQ(context, 0u);
    EXPECT_TRUE(file.empty());
}

// IDispatch of OLE Automation 2.0, which every interface here derives from.
void expect_idispatch_of_stdole(ITypeInfo* base) {
    ASSERT_TRUE(base);
    EXPECT_EQ(guid_of(base), L"{00020400-0000-0000-C000-000000000046}");
    com_ptr<ITypeLib> container;
    UINT index = 0;
    ASSERT_EQ(base->GetContainingTypeLib(container.put(), &index), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(container->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(text_of(attr->guid), L"{00020430-0000-0000-C000-000000000046}");
    EXPECT_EQ(attr->wMajorVerNum, 2);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    container->ReleaseTLibAttr(attr);
}

void expect_parameter(const ELEMDESC& got, const param& want) {
    if (want.by_reference) {
        ASSERT_EQ(got.tdesc.vt, VT_PTR);
        EXPECT_EQ(got.tdesc.lptdesc->vt, want.type);
    } else {
        EXPECT_EQ(got.tdesc.vt, want.type);
    }
    EXPECT_EQ(got.paramdesc.wParamFlags, want.flags);
}

class LiteralTypeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LoadTypeLibEx(support::built_library_path().c_str(), REGKIND_NONE, lib.put()), S_OK);
    }
    com_ptr<ITypeInfo> type(int index) const {
        com_ptr<ITypeInfo> info;
        EXPECT_EQ(lib->GetTypeInfo(index, info.put()), S_OK);
        return info;
    }
    com_ptr<ITypeLib> lib;
};

TEST_F(LiteralTypeLibrary, LibraryIsTavlayer10_0NeutralControlLibraryOfThisBuildsSystem) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(text_of(attr->guid), literal::library_id);
    EXPECT_EQ(attr->wMajorVerNum, 10);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->lcid, 0u);
    EXPECT_EQ(attr->syskind, win64 ? SYS_WIN64 : SYS_WIN32);
    // The loader adds "has a disk image" to what the file says.
    EXPECT_EQ(attr->wLibFlags & ~LIBFLAG_FHASDISKIMAGE, LIBFLAG_FCONTROL);
    lib->ReleaseTLibAttr(attr);

    unique_bstr name, help, help_file;
    DWORD context = 1;
    ASSERT_EQ(lib->GetDocumentation(-1, name.put(), help.put(), &context, help_file.put()), S_OK);
    EXPECT_EQ(name.view(), L"tavlayer");
    EXPECT_EQ(help.view(), L"tavlayer");
    EXPECT_TRUE(help_file.empty());
    EXPECT_EQ(context, 0u);
}

TEST_F(LiteralTypeLibrary, HoldsSixTypesInTheirOrderWithIdentifiersVersionsAndFlags) {
    // Flags as GetTypeAttr reports them; a dual interface's dispatch view
    // leaves out oleautomation, which its vtable view carries.
    const struct {
        const wchar_t* name;
        const wchar_t* guid;
        TYPEKIND kind;
        WORD major, minor;
        WORD flags;
    } expected[] = {
        {L"_RegTav", literal::reg_tav_interface, TKIND_DISPATCH, 1, 3,
         dual_flags & ~TYPEFLAG_FOLEAUTOMATION},
        {L"RegTav", literal::reg_tav_clsid, TKIND_COCLASS, 1, 3, TYPEFLAG_FCONTROL},  // and not creatable
        {L"_VerTav", literal::ver_tav_interface, TKIND_DISPATCH, 1, 5,
         dual_flags & ~TYPEFLAG_FOLEAUTOMATION},
        {L"VerTav", literal::ver_tav_clsid, TKIND_COCLASS, 1, 5, TYPEFLAG_FCONTROL},
        {L"__RegTav", literal::reg_tav_events, TKIND_DISPATCH, 1, 3, event_flags},
        {L"__VerTav", literal::ver_tav_events, TKIND_DISPATCH, 1, 5, event_flags},
    };
    ASSERT_EQ(lib->GetTypeInfoCount(), std::size(expected));
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
        const auto& want = expected[i];
        SCOPED_TRACE(support::narrow(want.name));
        TYPEKIND kind = TKIND_MAX;
        ASSERT_EQ(lib->GetTypeInfoType(i, &kind), S_OK);
        EXPECT_EQ(kind, want.kind);
        const auto info = type(i);
        ASSERT_TRUE(info);
        EXPECT_EQ(name_of(info.get()), want.name);
        type_attr attr(info.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(text_of(attr->guid), want.guid);
        EXPECT_EQ(attr->typekind, want.kind);
        EXPECT_EQ(attr->wMajorVerNum, want.major);
        EXPECT_EQ(attr->wMinorVerNum, want.minor);
        EXPECT_EQ(attr->lcid, 0u);
        EXPECT_EQ(attr->wTypeFlags, want.flags);
        EXPECT_EQ(attr->cVars, 0);
    }
}

TEST_F(LiteralTypeLibrary, DualInterfacesDeclareEveryMemberInItsSlotWithItsParameters) {
    for (const dual_interface& d : duals) {
        SCOPED_TRACE(support::narrow(d.name));
        const auto vtable = referenced(type(d.index).get(), -1);
        ASSERT_TRUE(vtable) << "no vtable view";
        type_attr attr(vtable.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
        EXPECT_EQ(text_of(attr->guid), d.iid);
        EXPECT_EQ(attr->wMajorVerNum, d.major);
        EXPECT_EQ(attr->wMinorVerNum, d.minor);
        EXPECT_EQ(attr->wTypeFlags, dual_flags);
        EXPECT_EQ(attr->cVars, 0);
        EXPECT_EQ(attr->cbSizeVft, win64 ? d.table64 : d.table32);
        ASSERT_EQ(attr->cImplTypes, 1);
        expect_idispatch_of_stdole(referenced(vtable.get(), 0).get());
        ASSERT_EQ(attr->cFuncs, d.members.size());

        for (UINT f = 0; f < d.members.size(); ++f) {
            const member& m = d.members[f];
            SCOPED_TRACE(support::narrow(m.name));
            func_desc desc(vtable.get(), f);
            ASSERT_TRUE(desc);
            EXPECT_EQ(desc->memid, m.dispid);
            EXPECT_EQ(desc->invkind, m.invoke);
            EXPECT_EQ(desc->funckind, FUNC_PUREVIRTUAL);
            EXPECT_EQ(desc->callconv, CC_STDCALL);
            EXPECT_EQ(desc->oVft, win64 ? m.slot64 : m.slot32);
            EXPECT_EQ(desc->elemdescFunc.tdesc.vt, VT_HRESULT);
            EXPECT_EQ(desc->wFuncFlags, 0);  // neither hidden nor restricted
            EXPECT_EQ(desc->cParamsOpt, 0);
            ASSERT_EQ(desc->cParams, static_cast<SHORT>(m.params.size()));
            for (size_t p = 0; p < m.params.size(); ++p) {
                SCOPED_TRACE(p);
                expect_parameter(desc->lprgelemdescParam[p], m.params[p]);
            }
            EXPECT_EQ(names_of(vtable.get(), m.dispid), declared_names(m));
            expect_no_help(vtable.get(), m.dispid);
        }
    }
}

TEST_F(LiteralTypeLibrary, DualInterfacesDispatchViewsListIDispatchRestrictedThenTheMembersWithTheirResults) {
    for (const dual_interface& d : duals) {
        SCOPED_TRACE(support::narrow(d.name));
        const auto info = type(d.index);
        ASSERT_TRUE(info);
        type_attr attr(info.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(attr->cbSizeVft, win64 ? 56 : 28);  // what late binding calls through: IDispatch's table
        ASSERT_EQ(attr->cImplTypes, 1);
        expect_idispatch_of_stdole(referenced(info.get(), 0).get());
        ASSERT_EQ(attr->cFuncs, std::size(inherited) + d.members.size());
        for (UINT f = 0; f < std::size(inherited); ++f) {
            func_desc desc(info.get(), f);
            ASSERT_TRUE(desc);
            const auto names = names_of(info.get(), desc->memid);
            ASSERT_FALSE(names.empty());
            EXPECT_EQ(names[0], inherited[f]);
            EXPECT_EQ(desc->wFuncFlags, FUNCFLAG_FRESTRICTED) << support::narrow(inherited[f]);
        }
        for (UINT f = 0; f < d.members.size(); ++f) {
            const member& m = d.members[f];
            SCOPED_TRACE(support::narrow(m.name));
            func_desc desc(info.get(), static_cast<UINT>(std::size(inherited)) + f);
            ASSERT_TRUE(desc);
            EXPECT_EQ(desc->memid, m.dispid);
            EXPECT_EQ(desc->invkind, m.invoke);
            EXPECT_EQ(desc->funckind, FUNC_DISPATCH);
            EXPECT_EQ(desc->wFuncFlags, 0);
            // A late-bound caller gets the result as the call's value.
            const bool has_result = !m.params.empty() && m.params.back().flags == retval;
            const size_t visible = m.params.size() - (has_result ? 1 : 0);
            EXPECT_EQ(desc->elemdescFunc.tdesc.vt, has_result ? m.params.back().type : VARTYPE{VT_VOID});
            ASSERT_EQ(desc->cParams, static_cast<SHORT>(visible));
            for (size_t p = 0; p < visible; ++p) {
                SCOPED_TRACE(p);
                expect_parameter(desc->lprgelemdescParam[p], m.params[p]);
            }

            // By name, as a script host binds: the member, then its parameters by position.
            const auto ids = testing::ids_of_names(info.get(), declared_names(m));
            ASSERT_EQ(ids.size(), declared_names(m).size());
            EXPECT_EQ(ids[0], m.dispid);
            for (size_t p = 1; p < ids.size(); ++p) EXPECT_EQ(ids[p], static_cast<MEMBERID>(p - 1));
        }
    }
}

// What a type-library importer or an event browser reads: the one event, no
// IDispatch members, and IDispatch's function table.
TEST_F(LiteralTypeLibrary, EventInterfacesAreDispinterfacesOfExactlyOneDoneEvent) {
    for (const event_interface& e : events) {
        SCOPED_TRACE(support::narrow(e.name));
        const auto info = type(e.index);
        ASSERT_TRUE(info);
        type_attr attr(info.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(attr->cFuncs, 1);
        EXPECT_EQ(attr->cVars, 0);
        EXPECT_EQ(attr->cbSizeVft, win64 ? 56 : 28);
        HREFTYPE ref = 0;
        EXPECT_EQ(info->GetRefTypeOfImplType(-1, &ref), TYPE_E_ELEMENTNOTFOUND);  // not dual
        ASSERT_EQ(attr->cImplTypes, 1);
        INT impl_flags = -1;
        ASSERT_EQ(info->GetImplTypeFlags(0, &impl_flags), S_OK);
        EXPECT_EQ(impl_flags, 0);
        expect_idispatch_of_stdole(referenced(info.get(), 0).get());

        func_desc done(info.get(), 0);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->memid, 1);
        EXPECT_EQ(done->funckind, FUNC_DISPATCH);
        EXPECT_EQ(done->invkind, INVOKE_FUNC);
        EXPECT_EQ(done->callconv, CC_STDCALL);
        EXPECT_EQ(done->cParams, 0);
        EXPECT_EQ(done->cParamsOpt, 0);
        EXPECT_EQ(done->elemdescFunc.tdesc.vt, VT_VOID);
        EXPECT_EQ(done->wFuncFlags, 0);
        EXPECT_EQ(names_of(info.get(), 1), std::vector<std::wstring>{L"Done"});
        expect_no_help(info.get(), 1);
        FUNCDESC* beyond = nullptr;
        EXPECT_EQ(info->GetFuncDesc(1, &beyond), TYPE_E_ELEMENTNOTFOUND);

        // Only its own name binds.
        for (const wchar_t* name : {L"Done", L"Invoke", L"QueryInterface"}) {
            LPOLESTR n = const_cast<LPOLESTR>(name);
            MEMBERID id = MEMBERID_NIL;
            const bool own = std::wstring(name) == L"Done";
            EXPECT_EQ(info->GetIDsOfNames(&n, 1, &id), own ? S_OK : DISP_E_UNKNOWNNAME) << support::narrow(name);
            EXPECT_EQ(id, own ? 1 : MEMBERID_NIL);
        }
    }
}

TEST_F(LiteralTypeLibrary, ClassesAreControlsWithTheirDefaultInterfaceAndDefaultSource) {
    for (const control_class& c : classes) {
        SCOPED_TRACE(support::narrow(c.name));
        const auto info = type(c.index);
        ASSERT_TRUE(info);
        type_attr attr(info.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(attr->cFuncs, 0);
        ASSERT_EQ(attr->cImplTypes, 2);
        const struct {
            const wchar_t* iid;
            INT flags;
        } implemented[] = {
            {c.default_interface, IMPLTYPEFLAG_FDEFAULT},
            {c.default_source, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
        };
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            INT flags = -1;
            ASSERT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
            EXPECT_EQ(flags, implemented[i].flags);
            EXPECT_EQ(guid_of(referenced(info.get(), i).get()), implemented[i].iid);
        }
    }
}

}  // namespace
}  // namespace tav
