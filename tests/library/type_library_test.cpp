// The type library that tavlayer.ocx carries, read back against the
// description it was written from: library, types in order, members,
// parameters and the coclasses' interfaces.
#include "library/type_description.h"
#include "tests/support/built_library.h"
#include "tests/library/type_info_owners.h"

#include "framework/bstr.h"
#include "framework/com_ptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tav {
namespace {

namespace td = type_description;
using testing::func_desc;
using testing::name_of;
using testing::names_of;
using testing::type_attr;

constexpr const td::library& expected = td::tavlayer;

com_ptr<ITypeLib> embedded_library() {
    com_ptr<ITypeLib> lib;
    const std::wstring path = support::built_library_path();
    EXPECT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.put()), S_OK);
    return lib;
}

com_ptr<ITypeInfo> type_at(ITypeLib* lib, int index) {
    com_ptr<ITypeInfo> info;
    EXPECT_EQ(lib->GetTypeInfo(index, info.put()), S_OK);
    return info;
}

com_ptr<ITypeInfo> referenced(ITypeInfo* info, int impl_index) {
    HREFTYPE ref = 0;
    com_ptr<ITypeInfo> out;
    if (SUCCEEDED(info->GetRefTypeOfImplType(impl_index, &ref))) info->GetRefTypeInfo(ref, out.put());
    return out;
}

// The vtable view of a dual interface.
com_ptr<ITypeInfo> vtable_view(ITypeInfo* dispatch_view) { return referenced(dispatch_view, -1); }

std::vector<std::wstring> expected_names(const td::member& m) {
    std::vector<std::wstring> names{std::wstring(m.name)};
    for (const td::parameter& p : m.parameters)
        if (!p.name.empty()) names.emplace_back(p.name);
    return names;
}

class TypeLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lib); }
    com_ptr<ITypeLib> lib = embedded_library();
};

TEST_F(TypeLibrary, HasTheLibraryIdentityForThisArchitecture) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, expected.guid);
    EXPECT_EQ(attr->lcid, expected.lcid);
    EXPECT_EQ(attr->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    EXPECT_EQ(attr->wMajorVerNum, expected.major);
    EXPECT_EQ(attr->wMinorVerNum, expected.minor);
    // The loader adds "has a disk image" to what the file says.
    EXPECT_EQ(attr->wLibFlags & ~LIBFLAG_FHASDISKIMAGE, expected.flags);
    lib->ReleaseTLibAttr(attr);

    unique_bstr name, help, help_file;
    DWORD context = 1;
    ASSERT_EQ(lib->GetDocumentation(-1, name.put(), help.put(), &context, help_file.put()), S_OK);
    EXPECT_EQ(name.view(), expected.name);
    EXPECT_EQ(help.view(), expected.help_string);
    EXPECT_TRUE(help_file.empty());
    EXPECT_EQ(context, 0u);
}

TEST_F(TypeLibrary, HoldsTheSixTypesInOrderWithTheirIdentities) {
    ASSERT_EQ(lib->GetTypeInfoCount(), expected.types.size());
    for (int i = 0; i < static_cast<int>(expected.types.size()); ++i) {
        const td::type& t = expected.types[i];
        SCOPED_TRACE(support::narrow(t.name));
        const auto info = type_at(lib.get(), i);
        ASSERT_TRUE(info);
        EXPECT_EQ(name_of(info.get()), t.name);
        type_attr attr(info.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(attr->guid, t.guid);
        EXPECT_EQ(attr->wMajorVerNum, t.major);
        EXPECT_EQ(attr->wMinorVerNum, t.minor);
        EXPECT_EQ(attr->lcid, expected.lcid);
        EXPECT_EQ(attr->typekind, t.kind == td::type_kind::coclass ? TKIND_COCLASS : TKIND_DISPATCH);
        // A dual interface's dispatch view does not carry the oleautomation
        // flag; its vtable view does (checked below).
        const WORD dispatch_view_flags = t.kind == td::type_kind::dual_interface
                                             ? static_cast<WORD>(t.flags & ~TYPEFLAG_FOLEAUTOMATION)
                                             : t.flags;
        EXPECT_EQ(attr->wTypeFlags, dispatch_view_flags);
    }
}

TEST_F(TypeLibrary, DualInterfacesHaveTheMembersParametersAndFlagsOfTheTables) {
    for (int i = 0; i < static_cast<int>(expected.types.size()); ++i) {
        const td::type& t = expected.types[i];
        if (t.kind != td::type_kind::dual_interface) continue;
        SCOPED_TRACE(support::narrow(t.name));
        const auto vtable = vtable_view(type_at(lib.get(), i).get());
        ASSERT_TRUE(vtable);
        type_attr attr(vtable.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
        EXPECT_EQ(attr->guid, t.guid);
        EXPECT_EQ(attr->wTypeFlags, t.flags);
        EXPECT_EQ(attr->cImplTypes, 1);
        ASSERT_EQ(attr->cFuncs, t.members.size());
        EXPECT_EQ(attr->cVars, 0);
        EXPECT_EQ(attr->cbSizeVft, (7 + t.members.size()) * sizeof(void*));

        for (UINT f = 0; f < t.members.size(); ++f) {
            const td::member& m = t.members[f];
            SCOPED_TRACE(support::narrow(m.name));
            func_desc desc(vtable.get(), f);
            ASSERT_TRUE(desc);
            EXPECT_EQ(desc->memid, m.dispid);
            EXPECT_EQ(desc->invkind, m.invoke);
            EXPECT_EQ(desc->funckind, FUNC_PUREVIRTUAL);
            EXPECT_EQ(desc->callconv, CC_STDCALL);
            EXPECT_EQ(desc->oVft, static_cast<SHORT>((7 + f) * sizeof(void*)));
            EXPECT_EQ(desc->elemdescFunc.tdesc.vt, VT_HRESULT);
            EXPECT_EQ(desc->wFuncFlags, 0);  // neither hidden nor restricted
            EXPECT_EQ(desc->cParamsOpt, 0);
            ASSERT_EQ(desc->cParams, static_cast<SHORT>(m.parameters.size()));
            for (size_t p = 0; p < m.parameters.size(); ++p) {
                const td::parameter& want = m.parameters[p];
                const ELEMDESC& got = desc->lprgelemdescParam[p];
                SCOPED_TRACE(p);
                if (want.by_reference) {
                    ASSERT_EQ(got.tdesc.vt, VT_PTR);
                    EXPECT_EQ(got.tdesc.lptdesc->vt, want.type);
                } else {
                    EXPECT_EQ(got.tdesc.vt, want.type);
                }
                EXPECT_EQ(got.paramdesc.wParamFlags, want.flags);
            }
            EXPECT_EQ(names_of(vtable.get(), m.dispid), expected_names(m));
        }
    }
}

TEST_F(TypeLibrary, DispatchViewsResolveMemberAndParameterNamesToTheTableIdentifiers) {
    for (int i = 0; i < static_cast<int>(expected.types.size()); ++i) {
        const td::type& t = expected.types[i];
        if (t.kind == td::type_kind::coclass) continue;
        const auto info = type_at(lib.get(), i);
        for (const td::member& m : t.members) {
            SCOPED_TRACE(support::narrow(m.name));
            const auto ids = testing::ids_of_names(info.get(), expected_names(m));
            ASSERT_EQ(ids.size(), expected_names(m).size());
            EXPECT_EQ(ids[0], m.dispid);
            for (size_t p = 1; p < ids.size(); ++p) EXPECT_EQ(ids[p], static_cast<MEMBERID>(p - 1));
        }
    }
}

TEST_F(TypeLibrary, VerTavSetPriorityHasAPutAccessorAndNoGetAccessor) {
    const auto info = type_at(lib.get(), td::ver_tav_interface);
    for (const auto& view : {info.copy(), vtable_view(info.get())}) {
        type_attr attr(view.get());
        ASSERT_TRUE(attr);
        std::vector<INVOKEKIND> accessors;
        for (UINT f = 0; f < attr->cFuncs; ++f) {
            func_desc desc(view.get(), f);
            ASSERT_TRUE(desc);
            if (desc->memid == 0x68030032) accessors.push_back(desc->invkind);
        }
        EXPECT_EQ(accessors, std::vector<INVOKEKIND>{INVOKE_PROPERTYPUT});
    }
}

TEST_F(TypeLibrary, EventInterfacesAreDispatchOnlyWithOneDoneEvent) {
    for (const int index : {td::reg_tav_events, td::ver_tav_events}) {
        const td::type& t = expected.types[index];
        SCOPED_TRACE(support::narrow(t.name));
        const auto info = type_at(lib.get(), index);
        type_attr attr(info.get());
        ASSERT_TRUE(attr);
        HREFTYPE ref = 0;
        EXPECT_NE(info->GetRefTypeOfImplType(-1, &ref), S_OK);  // not dual
        // Only its own members, and IDispatch's function table, as widl and
        // MIDL store a dispinterface.
        ASSERT_EQ(attr->cFuncs, t.members.size());
        EXPECT_EQ(attr->cbSizeVft, 7 * sizeof(void*));
        func_desc done(info.get(), 0);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->memid, 1);
        EXPECT_EQ(done->funckind, FUNC_DISPATCH);
        EXPECT_EQ(done->invkind, INVOKE_FUNC);
        EXPECT_EQ(done->cParams, 0);
        EXPECT_EQ(done->elemdescFunc.tdesc.vt, VT_VOID);
        EXPECT_EQ(names_of(info.get(), 1), std::vector<std::wstring>{L"Done"});
    }
}

TEST_F(TypeLibrary, ClassesNameTheirDefaultInterfaceAndDefaultSource) {
    for (const int index : {td::reg_tav_class, td::ver_tav_class}) {
        const td::type& t = expected.types[index];
        SCOPED_TRACE(support::narrow(t.name));
        const auto info = type_at(lib.get(), index);
        type_attr attr(info.get());
        ASSERT_TRUE(attr);
        ASSERT_EQ(attr->cImplTypes, 2);
        const struct {
            int impl;
            int type;
            INT flags;
        } implemented[] = {
            {0, t.default_interface, IMPLTYPEFLAG_FDEFAULT},
            {1, t.default_source, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
        };
        for (const auto& want : implemented) {
            INT flags = 0;
            ASSERT_EQ(info->GetImplTypeFlags(want.impl, &flags), S_OK);
            EXPECT_EQ(flags, want.flags);
            const auto interface_info = referenced(info.get(), want.impl);
            ASSERT_TRUE(interface_info);
            type_attr interface_attr(interface_info.get());
            ASSERT_TRUE(interface_attr);
            EXPECT_EQ(interface_attr->guid, expected.types[want.type].guid);
        }
    }
}

TEST_F(TypeLibrary, InterfacesDeriveFromIDispatchOfOleAutomation) {
    for (int i = 0; i < static_cast<int>(expected.types.size()); ++i) {
        const td::type& t = expected.types[i];
        if (t.kind == td::type_kind::coclass) continue;
        SCOPED_TRACE(support::narrow(t.name));
        auto info = type_at(lib.get(), i);
        if (t.kind == td::type_kind::dual_interface) info = vtable_view(info.get());
        const auto base = referenced(info.get(), 0);
        ASSERT_TRUE(base);
        type_attr base_attr(base.get());
        ASSERT_TRUE(base_attr);
        EXPECT_EQ(base_attr->guid, IID_IDispatch);

        com_ptr<ITypeLib> container;
        UINT index = 0;
        ASSERT_EQ(base->GetContainingTypeLib(container.put(), &index), S_OK);
        TLIBATTR* lib_attr = nullptr;
        ASSERT_EQ(container->GetLibAttr(&lib_attr), S_OK);
        EXPECT_EQ(lib_attr->guid, td::stdole_guid);
        EXPECT_EQ(lib_attr->wMajorVerNum, td::stdole_major);
        EXPECT_EQ(lib_attr->wMinorVerNum, td::stdole_minor);
        container->ReleaseTLibAttr(lib_attr);
    }
}

}  // namespace
}  // namespace tav
