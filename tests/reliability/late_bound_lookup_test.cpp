// Late-bound lookup as the dispatch layer answers it from the table it keeps:
// the same identifiers as the type library for every name in any case, and
// a member found for exactly the invoke kinds it has.
#include "tests/reliability/member_table.h"
#include "tests/reliability/reliability_session.h"

#include <cwctype>
#include <string>
#include <vector>

namespace tav::reliability {
namespace {

class LateBoundLookup : public reliability_session {
protected:
    com_ptr<IDispatch> control_of(const CLSID& clsid) {
        com_ptr<IDispatch> dispatch;
        const com_ptr<IUnknown> made = library.make(clsid);
        if (made) made->QueryInterface(IID_IDispatch, dispatch.put_void());
        return dispatch;
    }

    static com_ptr<ITypeInfo> vtable_view(IDispatch* control) {
        com_ptr<ITypeInfo> dispatch_view;
        com_ptr<ITypeInfo> vtable;
        HREFTYPE ref = 0;
        if (SUCCEEDED(control->GetTypeInfo(0, 0, dispatch_view.put())) &&
            SUCCEEDED(dispatch_view->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)))
            dispatch_view->GetRefTypeInfo(ref, vtable.put());
        return vtable;
    }
};

std::wstring with_case(std::wstring text, int how) {
    for (size_t i = 0; i < text.size(); ++i) {
        const bool upper = how == 1 || (how == 2 && i % 2 == 0);
        text[i] = static_cast<wchar_t>(how == 0 ? text[i] : upper ? std::towupper(text[i]) : std::towlower(text[i]));
    }
    return text;
}

TEST_F(LateBoundLookup, NamesGiveTheTypeLibrarysIdentifiersInAnyCase) {
    for (const CLSID* clsid : {&CLSID_RegTav, &CLSID_VerTav}) {
        const auto control = control_of(*clsid);
        ASSERT_TRUE(control);
        const auto library_view = vtable_view(control.get());
        ASSERT_TRUE(library_view);
        std::vector<std::vector<std::wstring>> questions = {
            {L"QueryInterface"}, {L"invoke"}, {L"Done"}, {L"NoSuchMember"}, {L""}, {L"Create "}};
        for (const member_signature& m : members_of(control.get())) {
            for (int how = 0; how < 4; ++how) questions.push_back({with_case(m.name, how)});
            std::vector<std::wstring> with_parameters{m.name};
            for (const std::wstring& p : m.parameter_names) with_parameters.push_back(with_case(p, 1));
            questions.push_back(with_parameters);
            questions.push_back({m.name, L"nonsense"});
        }
        for (const auto& names : questions) {
            std::vector<LPOLESTR> pointers;
            for (const std::wstring& n : names) pointers.push_back(const_cast<LPOLESTR>(n.c_str()));
            std::vector<DISPID> expected(names.size(), 7), answered(names.size(), 7);
            const HRESULT expected_hr = library_view->GetIDsOfNames(pointers.data(), static_cast<UINT>(names.size()),
                                                                    expected.data());
            const HRESULT hr = control->GetIDsOfNames(IID_NULL, pointers.data(), static_cast<UINT>(names.size()),
                                                      LOCALE_USER_DEFAULT, answered.data());
            EXPECT_EQ(hr, expected_hr) << support::narrow(names[0]);
            EXPECT_EQ(answered, expected) << support::narrow(names[0]);
        }
    }
}

TEST_F(LateBoundLookup, AMemberIsFoundForTheInvokeKindsItHasAndNoOthers) {
    for (const CLSID* clsid : {&CLSID_RegTav, &CLSID_VerTav}) {
        const auto control = control_of(*clsid);
        ASSERT_TRUE(control);
        for (const member_signature& m : members_of(control.get())) {
            for (WORD flags = 0; flags < 16; ++flags) {
                // No arguments: a member that is found refuses the count, or
                // runs (Create, Run, Remove on a control that is thrown away).
                DISPPARAMS none{};
                VARIANT result;
                VariantInit(&result);
                const HRESULT hr = control->Invoke(m.id, IID_NULL, LOCALE_USER_DEFAULT, flags, &none, &result,
                                                   nullptr, nullptr);
                VariantClear(&result);
                if (flags & m.flags)
                    EXPECT_NE(hr, DISP_E_MEMBERNOTFOUND) << support::narrow(m.name) << " flags " << flags;
                else
                    EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND) << support::narrow(m.name) << " flags " << flags;
            }
        }
    }
}

}  // namespace
}  // namespace tav::reliability
