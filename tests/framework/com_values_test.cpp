// The COM value owners and the error helpers, against Wine's real oleaut32.
#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/error.h"
#include "framework/implements.h"
#include "framework/safearray.h"
#include "framework/variant.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

struct counted final : implements<counted, unguarded<IPersist>> {
    static inline int alive = 0;
    counted() { ++alive; }
    ~counted() override { --alive; }
    STDMETHODIMP GetClassID(CLSID* id) noexcept override {
        *id = GUID_NULL;
        return S_OK;
    }
};

ULONG refs(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

TEST(ComPtr, ReleasesOnResetAndSurvivesResetToItself) {
    {
        auto a = make<counted>();
        EXPECT_EQ(counted::alive, 1);
        a.reset(a.copy().detach());  // same object, one reference in, one out
        EXPECT_EQ(refs(a.get()), 1u);
        a = std::move(a);
        EXPECT_EQ(counted::alive, 1);
    }
    EXPECT_EQ(counted::alive, 0);
}

TEST(ComPtr, PutReleasesTheOldPointerBeforeHandingOutTheSlot) {
    auto a = make<counted>();
    counted** slot = a.put();
    EXPECT_EQ(counted::alive, 0);
    EXPECT_EQ(*slot, nullptr);
}

TEST(ComPtr, QueriesListedInterfacesAndTheirBasesWithOneIdentity) {
    auto a = make<counted>();
    com_ptr<IUnknown> unknown;
    ASSERT_EQ(a.query(unknown), S_OK);
    EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(a.get()));
    com_ptr<IDispatch> none;
    EXPECT_EQ(a.query(none), E_NOINTERFACE);
    EXPECT_FALSE(none);
}

TEST(ModuleLock, CountsLiveObjects) {
    const long before = module::count();
    {
        auto a = make<counted>();
        EXPECT_EQ(module::count(), before + 1);
    }
    EXPECT_EQ(module::count(), before);
}

TEST(Bstr, OwnsCopiesAndFreesOnPut) {
    unique_bstr a(L"abc");
    EXPECT_EQ(a.view(), L"abc");
    EXPECT_EQ(a.length(), 3u);
    BSTR* slot = a.put();
    EXPECT_EQ(*slot, nullptr);
    *slot = SysAllocString(L"xy");
    unique_bstr b = std::move(a);
    EXPECT_EQ(b.view(), L"xy");
    EXPECT_TRUE(a.empty());
    b = std::move(b);
    EXPECT_EQ(b.view(), L"xy");
    EXPECT_EQ(unique_bstr::copy_of(nullptr).length(), 0u);
    EXPECT_NE(unique_bstr::copy_of(nullptr).get(), nullptr);  // a real empty string
}

TEST(Variant, PutClearsTheOldValue) {
    unique_variant v;
    V_VT(v.put()) = VT_BSTR;
    V_BSTR(v.addr()) = SysAllocString(L"text");
    VARIANT* slot = v.put();
    EXPECT_EQ(V_VT(slot), VT_EMPTY);
}

TEST(Variant, MovesAndDetachesWithoutDoubleFree) {
    unique_variant a = unique_variant::of_i4(7);
    unique_variant b = std::move(a);
    EXPECT_EQ(a.type(), VT_EMPTY);
    EXPECT_EQ(V_I4(&b.get()), 7);
    VARIANT out;
    b.detach_to(&out);
    EXPECT_EQ(V_VT(&out), VT_I4);
    EXPECT_EQ(b.type(), VT_EMPTY);
    EXPECT_EQ(V_ERROR(&unique_variant::missing().get()), DISP_E_PARAMNOTFOUND);
}

TEST(SafeArray, LockGivesTheDataAndUnlocksAtScopeEnd) {
    unique_safearray a = unique_safearray::bytes(3);
    ASSERT_TRUE(a);
    {
        safearray_lock lock(a.get());
        ASSERT_EQ(lock.status(), S_OK);
        lock.data<BYTE>()[2] = 0xAB;
        EXPECT_EQ(a.get()->cLocks, 1u);
    }
    EXPECT_EQ(a.get()->cLocks, 0u);
    safearray_lock none(nullptr);
    EXPECT_TRUE(FAILED(none.status()));
}

TEST(Errors, RaiseSetsSourceAndDescription) {
    EXPECT_EQ(raise(error_kind::type_mismatch), static_cast<HRESULT>(0x800A000D));
    com_ptr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    unique_bstr text, source;
    info->GetDescription(text.put());
    info->GetSource(source.put());
    EXPECT_EQ(text.view(), L"Type mismatch");
    EXPECT_EQ(source.view(), L"tavlayer");
}

TEST(Errors, KindsCarryTheCodesVbHostsKnow) {
    const struct {
        error_kind kind;
        unsigned code;
        const wchar_t* text;
    } cases[] = {
        {error_kind::overflow, 0x800A0006, L"Overflow"},
        {error_kind::division_by_zero, 0x800A000B, L"Division by zero"},
        {error_kind::subscript_out_of_range, 0x800A0009, L"Subscript out of range"},
        {error_kind::type_mismatch, 0x800A000D, L"Type mismatch"},
        {error_kind::object_not_set, 0x800A005B, L"Object variable or With block variable not set"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<unsigned>(code_of(c.kind)), c.code);
        EXPECT_EQ(text_of(c.kind), c.text);
    }
}

TEST(Errors, PropagateKeepsTheCalleesInformationOrDescribesTheCode) {
    EXPECT_EQ(propagate([] { return raise(E_ACCESSDENIED, L"callee said no"); }), E_ACCESSDENIED);
    com_ptr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    unique_bstr text;
    info->GetDescription(text.put());
    EXPECT_EQ(text.view(), L"callee said no");

    propagate([] { return E_INVALIDARG; });
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    info->GetDescription(text.put());
    EXPECT_FALSE(text.empty());
}

// The thread's description, taken off it; empty when there is none.
std::wstring thread_description() {
    com_ptr<IErrorInfo> info;
    unique_bstr text;
    if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(text.put());
    return std::wstring(text.view());
}

// Information left by an earlier failure (one a caller handled, or a host's
// own) never passes as that of a callee that set none.
TEST(Errors, ACalleeThatSetsNoInformationIsDescribedNotGivenWhatWasLeftBefore) {
    const std::wstring left = L"left from an earlier failure";
    const std::wstring invalid = system_text(E_INVALIDARG);
    ASSERT_NE(invalid, left);

    raise(E_FAIL, left);
    EXPECT_EQ(propagate([] { return E_INVALIDARG; }), E_INVALIDARG);
    EXPECT_EQ(thread_description(), invalid);

    raise(E_FAIL, left);
    EXPECT_EQ(propagate([] { return S_OK; }), S_OK);
    EXPECT_EQ(thread_description(), L"") << "a call that succeeds leaves nothing behind";

    for (const HRESULT failure : {DISP_E_MEMBERNOTFOUND, DISP_E_EXCEPTION}) {
        raise(E_FAIL, left);
        EXCEPINFO exception{};
        const HRESULT hr = propagate(exception, [&] {
            exception.scode = E_INVALIDARG;  // what a member reports without a description
            return failure;
        });
        EXPECT_EQ(hr, failure == DISP_E_EXCEPTION ? E_INVALIDARG : failure);
        EXPECT_EQ(thread_description(), system_text(hr));
    }
}

// A failure thrown with its description sets nothing until guarded() returns
// it, so one that is caught on the way leaves the thread as it was.
TEST(Errors, AThrownFailureSetsItsDescriptionOnlyAtTheBoundary) {
    clear_error_info();
    try {
        throw hresult_error::of(error_kind::type_mismatch);
    } catch (const hresult_error& e) {
        EXPECT_EQ(e.hr, static_cast<HRESULT>(0x800A000D));
    }
    EXPECT_EQ(thread_description(), L"");

    EXPECT_EQ(guarded([]() -> HRESULT { throw hresult_error::of(error_kind::type_mismatch); }),
              static_cast<HRESULT>(0x800A000D));
    EXPECT_EQ(thread_description(), L"Type mismatch");

    raise(E_ACCESSDENIED, L"set before the throw");
    EXPECT_EQ(guarded([]() -> HRESULT { throw hresult_error{E_ACCESSDENIED}; }), E_ACCESSDENIED);
    EXPECT_EQ(thread_description(), L"set before the throw") << "no description of its own: what was set stays";
}

TEST(Errors, GuardedTurnsExceptionsIntoHresults) {
    EXPECT_EQ(guarded([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(guarded([]() -> HRESULT { throw hresult_error{E_ABORT}; }), E_ABORT);
    EXPECT_EQ(guarded([] { return S_FALSE; }), S_FALSE);
}

}  // namespace
}  // namespace tav
