// IDispatch over the type library, as script hosts and late-bound C++ call
// it: argument conversion, the write-back of the parameters a member writes
// (and of no other), the standard refusals, and member failures turned into
// EXCEPINFO. The probes implement the real interfaces
// with observable behaviour; the type library is the one embedded in this test.
#include "enroll/reg_tav.h"
#include "enroll/reg_tav_entries.h"
#include "framework/bstr.h"
#include "framework/dispatch.h"
#include "framework/error.h"
#include "framework/implements.h"
#include "framework/variant.h"
#include "verify/ver_tav_entries.h"

#include <gtest/gtest.h>

#include <tavlayer.h>

#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace tav {
namespace {

// _VerTav with members that show what they received.
struct verify_probe final : implements<verify_probe, IPersist, dual_dispatch<verify_probe, _VerTav>> {
    // Compare writes mscore, as VerTav's does.
    static std::span<const dispatch::written_parameter> written_parameters() noexcept {
        static constexpr dispatch::written_parameter written[] = {{DISPID__VerTav_Compare, 1}};
        return written;
    }

    SHORT priority = 0;
    int creates = 0;
    std::wstring image_path;
    double score_on_entry = -1;
    double level_seen = 0;

    HRESULT GetClassID(inside, CLSID* id) {
        *id = GUID_NULL;
        return S_OK;
    }
    HRESULT Create(inside) {
        ++creates;
        return S_OK;
    }
    HRESULT put_SetPriority(inside, SHORT value) {
        priority = value;
        return S_OK;
    }
    HRESULT Remove(inside) { return raise(E_NOTIMPL, L"Remove is not available yet"); }
    HRESULT Run(inside) { return raise(error_kind::object_not_set); }
    HRESULT SetTemplate(inside, BSTR* inphex) {
        // Appends "!" so that the write-back shows.
        return guarded([&] {
            unique_bstr old = unique_bstr::attach(*inphex);
            *inphex = unique_bstr(std::wstring(old.view()) + L"!").detach();
            return S_OK;
        });
    }
    HRESULT Results(inside, LONG* pRet) {
        *pRet = 7;
        return S_OK;
    }
    HRESULT SaveImage(inside, BSTR* mpath) {
        image_path = unique_bstr::view_of(*mpath);
        return S_OK;
    }
    // The score is twice the level plus the text's length; a level of -1
    // writes the score and then fails.
    HRESULT Compare(inside, BSTR* regtemp, DOUBLE* mscore, DOUBLE* slevel, LONG* pRet) {
        score_on_entry = *mscore;
        level_seen = *slevel;
        *mscore = *slevel * 2 + static_cast<double>(SysStringLen(*regtemp));
        if (*slevel == -1) return raise(E_FAIL, L"Compare failed after writing");
        *pRet = 1;
        return S_OK;
    }
    HRESULT GetDeviceSerial(inside, BSTR* pRet) {
        *pRet = SysAllocString(L"S-1");
        return S_OK;
    }
};

// _RegTav, for the one long* parameter: SetPriority multiplies it by ten,
// though the interface declares that none of its members writes.
struct enroll_probe final : implements<enroll_probe, IPersist, dual_dispatch<enroll_probe, _RegTav>> {
    static std::span<const dispatch::written_parameter> written_parameters() noexcept { return {}; }

    LONG seen = 0;

    HRESULT GetClassID(inside, CLSID* id) {
        *id = GUID_NULL;
        return S_OK;
    }
    HRESULT GetTemplate(inside, BSTR* pRet) {
        *pRet = nullptr;
        return S_OK;
    }
    HRESULT Create(inside) { return S_OK; }
    HRESULT Remove(inside) { return S_OK; }
    HRESULT Run(inside) { return S_OK; }
    HRESULT SetPriority(inside, LONG* pPro) {
        seen = *pPro;
        *pPro *= 10;
        return S_OK;
    }
    HRESULT GetDeviceSerial(inside, BSTR* pRet) {
        *pRet = nullptr;
        return S_OK;
    }
};

struct exception_record : EXCEPINFO {
    exception_record() noexcept : EXCEPINFO{} {}
    exception_record(const exception_record&) = delete;
    ~exception_record() {
        SysFreeString(bstrSource);
        SysFreeString(bstrDescription);
        SysFreeString(bstrHelpFile);
    }
};

// Calls member with args in the order of the parameter list (rgvarg is
// built backwards, as callers do). The VARIANTs stay the caller's.
struct call {
    IDispatch* target;
    DISPID member;
    WORD flags = DISPATCH_METHOD;
    std::vector<VARIANT> args{};
    bool property_put = false;
    VARIANT* result = nullptr;
    EXCEPINFO* exception = nullptr;
    UINT* arg_error = nullptr;

    HRESULT run() const {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), property_put ? &put : nullptr, static_cast<UINT>(reversed.size()),
                          property_put ? 1u : 0u};
        return target->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception, arg_error);
    }
};

HRESULT invoke(const call& c) { return c.run(); }

VARIANT ref_to(VARIANT& variable) {
    VARIANT v;
    V_VT(&v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&v) = &variable;
    return v;
}

VARIANT value(const unique_variant& owned) { return owned.get(); }  // shallow, stays owned

unique_variant text(const wchar_t* s) {
    unique_variant v;
    V_VT(v.addr()) = VT_BSTR;
    V_BSTR(v.addr()) = SysAllocString(s);
    return v;
}

unique_variant i2(SHORT n) {
    unique_variant v;
    V_VT(v.addr()) = VT_I2;
    V_I2(v.addr()) = n;
    return v;
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    com_ptr<verify_probe> verify = make<verify_probe>();
    com_ptr<enroll_probe> enroll = make<enroll_probe>();
    IDispatch* verify_dispatch() { return static_cast<_VerTav*>(verify.get()); }
    IDispatch* enroll_dispatch() { return static_cast<_RegTav*>(enroll.get()); }
};

TEST_F(Dispatch, VariablesForParametersTheMemberOnlyReadsKeepTheirTypeAndValue) {
    // A script's `SetPriority p` passes p as VT_BYREF|VT_VARIANT; the probe
    // multiplies its copy by ten, which must not reach p.
    unique_variant cases[] = {i2(2), unique_variant::of_r8(2.6), text(L"2"), unique_variant{}};
    const LONG seen[] = {2, 3, 2, 0};
    for (size_t i = 0; i < std::size(cases); ++i) {
        unique_variant before;
        ASSERT_EQ(unique_variant::copy_of(cases[i].get(), before), S_OK);
        const HRESULT hr =
            invoke({enroll_dispatch(), DISPID__RegTav_SetPriority, DISPATCH_METHOD, {ref_to(*cases[i].addr())}});
        ASSERT_EQ(hr, S_OK) << "case " << i;
        EXPECT_EQ(enroll->seen, seen[i]) << "case " << i;
        EXPECT_EQ(cases[i].type(), before.type()) << "case " << i;
        EXPECT_EQ(VarCmp(cases[i].addr(), before.addr(), LOCALE_USER_DEFAULT, 0), VARCMP_EQ) << "case " << i;
    }

    // A typed reference of another type is read through a copy as well.
    SHORT priority = 4;
    VARIANT ref;
    V_VT(&ref) = VT_BYREF | VT_I2;
    V_I2REF(&ref) = &priority;
    EXPECT_EQ(invoke({enroll_dispatch(), DISPID__RegTav_SetPriority, DISPATCH_METHOD, {ref}}), S_OK);
    EXPECT_EQ(enroll->seen, 4);
    EXPECT_EQ(priority, 4);

    unique_variant hex = text(L"AB");
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_SetTemplate, DISPATCH_METHOD, {ref_to(*hex.addr())}}), S_OK);
    EXPECT_EQ(hex.type(), VT_BSTR);
    EXPECT_EQ(unique_bstr::view_of(V_BSTR(&hex.get())), L"AB");
    unique_variant number = unique_variant::of_i4(255);
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_SetTemplate, DISPATCH_METHOD, {ref_to(*number.addr())}}), S_OK);
    EXPECT_EQ(number.type(), VT_I4);
    EXPECT_EQ(V_I4(&number.get()), 255);
}

// Every subtype a script or Variant variable can hold.
std::vector<unique_variant> held_subtypes() {
    std::vector<unique_variant> held;
    auto of = [&](VARTYPE vt, auto set) {
        unique_variant v;
        V_VT(v.addr()) = vt;
        set(*v.addr());
        held.push_back(std::move(v));
    };
    held.emplace_back();
    of(VT_NULL, [](VARIANT&) {});
    held.push_back(i2(0));
    held.push_back(unique_variant::of_i4(70000));
    of(VT_UI1, [](VARIANT& v) { V_UI1(&v) = 200; });
    held.push_back(unique_variant::of_r4(1.5f));
    held.push_back(unique_variant::of_r8(2.6));
    of(VT_CY, [](VARIANT& v) { V_CY(&v).int64 = 15000; });
    of(VT_DATE, [](VARIANT& v) { V_DATE(&v) = 45429.5; });
    held.push_back(text(L""));
    held.push_back(text(L"2"));
    held.push_back(text(L"not a number"));
    of(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_TRUE; });
    return held;
}

TEST_F(Dispatch, EveryReadOnlyParameterLeavesAVariableOfAnySubtypeAsItWas) {
    struct parameter {
        const char* name;
        IDispatch* target;
        DISPID member;
        size_t position;
        size_t count;
    };
    const parameter parameters[] = {
        {"pPro", enroll_dispatch(), DISPID__RegTav_SetPriority, 0, 1},
        {"inphex", verify_dispatch(), DISPID__VerTav_SetTemplate, 0, 1},
        {"regtemp", verify_dispatch(), DISPID__VerTav_Compare, 0, 3},
        {"slevel", verify_dispatch(), DISPID__VerTav_Compare, 2, 3},
        {"mpath", verify_dispatch(), DISPID__VerTav_SaveImage, 0, 1},
    };
    for (const parameter& p : parameters) {
        std::vector<unique_variant> held = held_subtypes();
        std::vector<unique_variant> before = held_subtypes();
        for (size_t i = 0; i < held.size(); ++i) {
            unique_variant others[] = {text(L"0A0B"), unique_variant(), unique_variant::of_r8(3)};
            std::vector<VARIANT> args;
            for (size_t a = 0; a < p.count; ++a) args.push_back(ref_to(*others[a].addr()));
            args[p.position] = ref_to(*held[i].addr());
            invoke({p.target, p.member, DISPATCH_METHOD, args});  // converted or refused: either way untouched
            ASSERT_EQ(held[i].type(), before[i].type()) << p.name << ", held " << before[i].type();
            if (before[i].type() != VT_NULL) {  // Null equals nothing
                EXPECT_EQ(VarCmp(held[i].addr(), before[i].addr(), LOCALE_USER_DEFAULT, 0), VARCMP_EQ)
                    << p.name << ", held " << before[i].type();
            }
        }
    }
}

TEST_F(Dispatch, CompareTakesThreeVariablesAndReturnsItsResult) {
    unique_variant regtemp = text(L"0A0B");
    unique_variant mscore;  // an uninitialised script variable
    unique_variant slevel = unique_variant::of_i4(3);
    unique_variant result;
    const HRESULT hr = invoke({verify_dispatch(), DISPID__VerTav_Compare, DISPATCH_METHOD,
                               {ref_to(*regtemp.addr()), ref_to(*mscore.addr()), ref_to(*slevel.addr())}, false,
                               result.put()});
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(result.type(), VT_I4);
    EXPECT_EQ(V_I4(&result.get()), 1);
    ASSERT_EQ(mscore.type(), VT_R8);  // an empty variable takes the parameter's type
    EXPECT_EQ(V_R8(&mscore.get()), 10.0);
    EXPECT_EQ(slevel.type(), VT_I4);
    EXPECT_EQ(V_I4(&slevel.get()), 3);
    EXPECT_EQ(unique_bstr::view_of(V_BSTR(&regtemp.get())), L"0A0B");
}

TEST_F(Dispatch, TypedReferencesOfTheDeclaredTypePassStraightThrough) {
    BSTR hex = SysAllocString(L"CD");
    VARIANT ref;
    V_VT(&ref) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&ref) = &hex;
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_SetTemplate, DISPATCH_METHOD, {ref}}), S_OK);
    EXPECT_EQ(unique_bstr::view_of(hex), L"CD!");
    SysFreeString(hex);
}

// Compare(regtemp "0A0B", mscore, slevel 3) gives the probe's score 10.
HRESULT compare_into(IDispatch* target, VARIANT mscore, double level = 3, VARIANT* result = nullptr,
                     EXCEPINFO* exception = nullptr) {
    unique_variant regtemp = text(L"0A0B");
    unique_variant slevel = unique_variant::of_r8(level);
    return invoke({target, DISPID__VerTav_Compare, DISPATCH_METHOD, {value(regtemp), mscore, value(slevel)}, false,
                   result, exception});
}

TEST_F(Dispatch, AWrittenParameterReplacesTheVariableWithItsDeclaredTypeWithoutReadingIt) {
    std::vector<unique_variant> cases = held_subtypes();
    unique_variant array;  // a script's Array(...), released when replaced
    V_VT(array.addr()) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(array.addr()) = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    ASSERT_NE(V_ARRAY(array.addr()), nullptr);
    cases.push_back(std::move(array));
    auto references = [&] {
        enroll_dispatch()->AddRef();
        return enroll_dispatch()->Release();
    };
    const ULONG unheld = references();
    unique_variant object;  // a script's Set score = ..., released when replaced
    V_VT(object.addr()) = VT_DISPATCH;
    V_DISPATCH(object.addr()) = enroll_dispatch();
    enroll_dispatch()->AddRef();
    cases.push_back(std::move(object));
    for (size_t i = 0; i < cases.size(); ++i) {
        const VARTYPE held = cases[i].type();
        verify->score_on_entry = -1;
        unique_variant result;
        ASSERT_EQ(compare_into(verify_dispatch(), ref_to(*cases[i].addr()), 3, result.put()), S_OK) << "held " << held;
        EXPECT_EQ(verify->score_on_entry, 0.0) << "held " << held;
        ASSERT_EQ(cases[i].type(), VT_R8) << "held " << held;
        EXPECT_EQ(V_R8(&cases[i].get()), 10.0) << "held " << held;
        EXPECT_EQ(V_I4(&result.get()), 1) << "held " << held;
    }
    EXPECT_EQ(references(), unheld);
}

TEST_F(Dispatch, AWrittenParameterReachesTypedReferencesInTheirOwnTypeOrFailsAsAnAssignmentWould) {
    double r8 = -1;
    float r4 = -1;
    SHORT i2_value = -1;
    LONG i4_value = -1;
    BYTE ui1 = 77;
    BSTR string = SysAllocString(L"old");
    DECIMAL dec{};
    VARIANT decimal_variable;  // a Variant's Decimal, whose type shares the DECIMAL's reserved field
    VarDecFromI4(-2, &V_DECIMAL(&decimal_variable));
    V_VT(&decimal_variable) = VT_DECIMAL;
    IDispatch* object = nullptr;
    VARIANT holds_reference;  // a VARIANT that itself holds a reference
    V_VT(&holds_reference) = VT_BYREF | VT_I4;
    V_I4REF(&holds_reference) = &i4_value;
    auto ref = [](VARTYPE vt, void* target) {
        VARIANT v;
        V_VT(&v) = static_cast<VARTYPE>(VT_BYREF | vt);
        V_BYREF(&v) = target;
        return v;
    };
    struct written_case {
        const char* what;
        VARIANT mscore;
        double level;
        HRESULT expected;  // the exception's code when the call fails
    };
    const written_case cases[] = {
        {"a double in place", ref(VT_R8, &r8), 3, S_OK},
        {"a single", ref(VT_R4, &r4), 3, S_OK},
        {"an integer, rounded", ref(VT_I2, &i2_value), 3.3, S_OK},
        {"a string", ref(VT_BSTR, &string), 3, S_OK},
        {"a decimal", ref(VT_DECIMAL, &dec), 3, S_OK},
        {"a Variant's decimal", ref(VT_DECIMAL, &V_DECIMAL(&decimal_variable)), 3, S_OK},
        {"a variable holding a long's reference", ref_to(holds_reference), 3, S_OK},
        {"a byte for a negative score", ref(VT_UI1, &ui1), -5, code_of(error_kind::overflow)},
        {"an integer for a score too big", ref(VT_I2, &i2_value), 1e6, code_of(error_kind::overflow)},
        {"an object", ref(VT_DISPATCH, &object), 3, code_of(error_kind::type_mismatch)},
    };
    for (const written_case& c : cases) {
        exception_record exception;
        unique_variant result;
        const HRESULT hr = compare_into(verify_dispatch(), c.mscore, c.level, result.put(), &exception);
        if (c.expected == S_OK) {
            EXPECT_EQ(hr, S_OK) << c.what;
        } else {
            EXPECT_EQ(hr, DISP_E_EXCEPTION) << c.what;
            EXPECT_EQ(exception.scode, c.expected) << c.what;
            EXPECT_EQ(result.type(), VT_EMPTY) << c.what;
        }
        EXPECT_EQ(verify->level_seen, c.level) << c.what << ": the member ran";
    }
    EXPECT_EQ(r8, 10.0);
    EXPECT_EQ(r4, 10.0f);
    EXPECT_EQ(i2_value, 11);  // 3.3 * 2 + 4 = 10.6; the failing 1e6 left it
    EXPECT_EQ(unique_bstr::view_of(string), L"10");
    double from_decimal = 0;
    VarR8FromDec(&dec, &from_decimal);
    EXPECT_EQ(from_decimal, 10.0);
    EXPECT_EQ(V_VT(&decimal_variable), VT_DECIMAL);
    from_decimal = 0;
    VarR8FromDec(&V_DECIMAL(&decimal_variable), &from_decimal);
    EXPECT_EQ(from_decimal, 10.0);
    EXPECT_EQ(V_VT(&holds_reference), VT_BYREF | VT_I4);
    EXPECT_EQ(i4_value, 10);
    EXPECT_EQ(ui1, 77);
    EXPECT_EQ(object, nullptr);
    SysFreeString(string);
}

TEST_F(Dispatch, AWrittenParameterIsWrittenOnlyWhenTheMemberSucceedsAndTheVariableCanTakeIt) {
    // By value (a literal, or any JScript argument) there is nowhere to write: the call succeeds.
    unique_variant literal = unique_variant::of_r8(5);
    unique_variant result;
    ASSERT_EQ(compare_into(verify_dispatch(), value(literal), 3, result.put()), S_OK);
    EXPECT_EQ(V_I4(&result.get()), 1);
    EXPECT_EQ(V_R8(&literal.get()), 5.0);

    // The member writes its score, then fails: the variable keeps its value.
    unique_variant score = text(L"kept");
    VARIANT typed_ref;
    V_VT(&typed_ref) = VT_BYREF | VT_I4;
    LONG long_score = 42;
    V_I4REF(&typed_ref) = &long_score;
    for (const VARIANT& mscore : {ref_to(*score.addr()), typed_ref}) {
        exception_record exception;
        EXPECT_EQ(compare_into(verify_dispatch(), mscore, -1, nullptr, &exception), DISP_E_EXCEPTION);
        EXPECT_EQ(exception.scode, E_FAIL);
    }
    EXPECT_EQ(unique_bstr::view_of(V_BSTR(&score.get())), L"kept");
    EXPECT_EQ(long_score, 42);

    // Null references are refused before the member runs.
    VARIANT null_double;
    V_VT(&null_double) = VT_BYREF | VT_R8;
    V_R8REF(&null_double) = nullptr;
    VARIANT holds_null;
    V_VT(&holds_null) = VT_BYREF | VT_I2;
    V_I2REF(&holds_null) = nullptr;
    verify->level_seen = 0;
    EXPECT_EQ(compare_into(verify_dispatch(), null_double), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(compare_into(verify_dispatch(), ref_to(holds_null)), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(verify->level_seen, 0.0);
}

TEST_F(Dispatch, OneVariableForTheLevelAndTheScoreGivesTheLevelToTheMemberAndTakesTheScore) {
    unique_variant regtemp = text(L"0A0B");
    unique_variant shared = i2(3);
    ASSERT_EQ(invoke({verify_dispatch(), DISPID__VerTav_Compare, DISPATCH_METHOD,
                      {value(regtemp), ref_to(*shared.addr()), ref_to(*shared.addr())}}),
              S_OK);
    EXPECT_EQ(verify->level_seen, 3.0);
    ASSERT_EQ(shared.type(), VT_R8);
    EXPECT_EQ(V_R8(&shared.get()), 10.0);

    double both = 3;
    VARIANT typed;
    V_VT(&typed) = VT_BYREF | VT_R8;
    V_R8REF(&typed) = &both;
    ASSERT_EQ(invoke({verify_dispatch(), DISPID__VerTav_Compare, DISPATCH_METHOD, {value(regtemp), typed, typed}}),
              S_OK);
    EXPECT_EQ(verify->level_seen, 3.0);
    EXPECT_EQ(both, 10.0);
}

TEST_F(Dispatch, ValuesPassedToReferenceParametersReachTheMemberAndStayUnchanged) {
    unique_variant path = text(L"C:\\x.bmp");  // a literal, not a variable
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_SaveImage, DISPATCH_METHOD, {value(path)}}), S_OK);
    EXPECT_EQ(verify->image_path, L"C:\\x.bmp");

    unique_variant priority = unique_variant::of_r8(3.0);
    EXPECT_EQ(invoke({enroll_dispatch(), DISPID__RegTav_SetPriority, DISPATCH_METHOD, {value(priority)}}), S_OK);
    EXPECT_EQ(enroll->seen, 3);
    EXPECT_EQ(V_R8(&priority.get()), 3.0);
}

TEST_F(Dispatch, PropertyPutTakesItsValueAsTheNamedArgument) {
    unique_variant two = unique_variant::of_i4(2);
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_SetPriority, DISPATCH_PROPERTYPUT, {value(two)}, true}), S_OK);
    EXPECT_EQ(verify->priority, 2);

    unique_variant variable = i2(3);
    const HRESULT hr =
        invoke({verify_dispatch(), DISPID__VerTav_SetPriority, DISPATCH_PROPERTYPUT, {ref_to(*variable.addr())}, true});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(verify->priority, 3);
}

TEST_F(Dispatch, RefusalsCarryTheStandardCodes) {
    unique_variant one = unique_variant::of_i4(1);
    unique_variant word = text(L"abc");
    unique_variant big = unique_variant::of_i4(70000);
    const struct {
        const char* what;
        call c;
        HRESULT expected;
    } cases[] = {
        {"an argument too many", {verify_dispatch(), DISPID__VerTav_Create, DISPATCH_METHOD, {value(one)}},
         DISP_E_BADPARAMCOUNT},
        {"arguments missing", {verify_dispatch(), DISPID__VerTav_Compare, DISPATCH_METHOD, {value(word), value(one)}},
         DISP_E_BADPARAMCOUNT},
        {"an unknown member", {verify_dispatch(), 0x12345, DISPATCH_METHOD, {}}, DISP_E_MEMBERNOTFOUND},
        {"reading a write-only property", {verify_dispatch(), DISPID__VerTav_SetPriority, DISPATCH_PROPERTYGET, {}},
         DISP_E_MEMBERNOTFOUND},
        {"putting a method", {verify_dispatch(), DISPID__VerTav_Results, DISPATCH_PROPERTYPUT, {value(one)}, true},
         DISP_E_MEMBERNOTFOUND},
        {"no invoke kind at all", {verify_dispatch(), DISPID__VerTav_Create, 0, {}}, DISP_E_MEMBERNOTFOUND},
        {"text for a number", {verify_dispatch(), DISPID__VerTav_SetPriority, DISPATCH_PROPERTYPUT, {value(word)}, true},
         DISP_E_TYPEMISMATCH},
        {"a number too big for a short",
         {verify_dispatch(), DISPID__VerTav_SetPriority, DISPATCH_PROPERTYPUT, {value(big)}, true}, DISP_E_OVERFLOW},
    };
    for (const auto& c : cases) EXPECT_EQ(invoke(c.c), c.expected) << c.what;
    EXPECT_EQ(verify->creates, 0);
    EXPECT_EQ(verify->priority, 0);
}

TEST_F(Dispatch, AnArgumentThatDoesNotConvertIsNamedByItsPlaceInRgvarg) {
    unique_variant regtemp = text(L"00");
    unique_variant mscore = unique_variant::of_r8(0);
    unique_variant slevel = text(L"high");
    UINT arg_error = 99;
    const HRESULT hr = invoke({verify_dispatch(), DISPID__VerTav_Compare, DISPATCH_METHOD,
                               {value(regtemp), value(mscore), value(slevel)}, false, nullptr, nullptr, &arg_error});
    EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(arg_error, 0u);  // the last parameter is rgvarg[0]
}

TEST_F(Dispatch, MalformedCallsAreRefusedWithoutTouchingTheMember) {
    DISPPARAMS no_array{nullptr, nullptr, 1, 0};
    EXPECT_EQ(verify_dispatch()->Invoke(DISPID__VerTav_Create, IID_NULL, 0, DISPATCH_METHOD, &no_array, nullptr,
                                        nullptr, nullptr),
              E_INVALIDARG);
    VARIANT arg = unique_variant::of_i4(1).get();
    DISPPARAMS no_names{&arg, nullptr, 1, 1};
    EXPECT_EQ(verify_dispatch()->Invoke(DISPID__VerTav_SetPriority, IID_NULL, 0, DISPATCH_PROPERTYPUT, &no_names,
                                        nullptr, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(verify_dispatch()->Invoke(DISPID__VerTav_Create, IID_IUnknown, 0, DISPATCH_METHOD, nullptr, nullptr,
                                        nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    VARIANT null_ref;
    V_VT(&null_ref) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&null_ref) = nullptr;
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_SetTemplate, DISPATCH_METHOD, {null_ref}}), DISP_E_TYPEMISMATCH);
    VARIANT null_string_ref;
    V_VT(&null_string_ref) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&null_string_ref) = nullptr;
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_SetTemplate, DISPATCH_METHOD, {null_string_ref}}),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(verify->creates, 0);
}

TEST_F(Dispatch, MissingParametersBlockAndResultAreAllowed) {
    EXPECT_EQ(verify_dispatch()->Invoke(DISPID__VerTav_Create, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                                        nullptr, nullptr),
              S_OK);
    EXPECT_EQ(verify->creates, 1);
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_Results}), S_OK);

    // Scripts ask for a method or property get at once.
    unique_variant result;
    HRESULT hr = invoke({verify_dispatch(), DISPID__VerTav_Results, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, false,
                         result.put()});
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(result.type(), VT_I4);
    EXPECT_EQ(V_I4(&result.get()), 7);
    hr = invoke({verify_dispatch(), DISPID__VerTav_GetDeviceSerial, DISPATCH_METHOD, {}, false, result.put()});
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(unique_bstr::view_of(V_BSTR(&result.get())), L"S-1");
}

TEST_F(Dispatch, MemberFailuresArriveAsExceptionsWithTheirErrorInformation) {
    const struct {
        DISPID member;
        HRESULT code;
        std::wstring_view description;
    } cases[] = {
        {DISPID__VerTav_Remove, E_NOTIMPL, L"Remove is not available yet"},
        {DISPID__VerTav_Run, code_of(error_kind::object_not_set), text_of(error_kind::object_not_set)},
    };
    for (const auto& f : cases) {
        exception_record exception;
        EXPECT_EQ(invoke({verify_dispatch(), f.member, DISPATCH_METHOD, {}, false, nullptr, &exception}),
                  DISP_E_EXCEPTION);
        EXPECT_EQ(exception.scode, f.code);
        EXPECT_EQ(unique_bstr::view_of(exception.bstrDescription), f.description);
        EXPECT_EQ(unique_bstr::view_of(exception.bstrSource), L"tavlayer");
    }

    // Without EXCEPINFO the thread's error information says the same.
    EXPECT_EQ(invoke({verify_dispatch(), DISPID__VerTav_Remove}), DISP_E_EXCEPTION);
    com_ptr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    unique_bstr description;
    info->GetDescription(description.put());
    EXPECT_EQ(description.view(), L"Remove is not available yet");
}

TEST_F(Dispatch, NamesTypeInformationAndCountComeFromTheTypeLibrary) {
    const struct {
        const wchar_t* name;
        HRESULT hr;
        DISPID id;
    } names[] = {
        {L"Compare", S_OK, DISPID__VerTav_Compare},
        {L"setpriority", S_OK, DISPID__VerTav_SetPriority},
        {L"Nothing", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const auto& n : names) {
        LPOLESTR name = const_cast<LPOLESTR>(n.name);
        DISPID id = 0;
        EXPECT_EQ(verify_dispatch()->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), n.hr) << n.name;
        if (n.hr == S_OK) {
            EXPECT_EQ(id, n.id) << n.name;
        }
    }

    UINT count = 0;
    EXPECT_EQ(verify_dispatch()->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    com_ptr<ITypeInfo> info;
    ASSERT_EQ(verify_dispatch()->GetTypeInfo(0, 0, info.put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IID__VerTav);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    info->ReleaseTypeAttr(attr);
    EXPECT_EQ(verify_dispatch()->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
}

TEST_F(Dispatch, AControlsFailingMemberReachesLateBoundCallersWithItsOwnErrorInformation) {
    // Run on a new control fails (there is nothing to run): called through
    // the vtable and late bound, the caller learns the same.
    com_ptr<_RegTav> control;
    ASSERT_EQ(enroll::create_reg_tav(IID__RegTav, control.put_void()), S_OK);
    clear_error_info();
    const HRESULT direct = control->Run();
    ASSERT_TRUE(FAILED(direct));
    com_ptr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    unique_bstr description;
    info->GetDescription(description.put());
    ASSERT_FALSE(description.empty());

    exception_record exception;
    EXPECT_EQ(invoke({control.get(), DISPID__RegTav_Run, DISPATCH_METHOD, {}, false, nullptr, &exception}),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, direct);
    EXPECT_EQ(unique_bstr::view_of(exception.bstrDescription), description.view());
    EXPECT_EQ(unique_bstr::view_of(exception.bstrSource), L"tavlayer");
}

}  // namespace
}  // namespace tav
