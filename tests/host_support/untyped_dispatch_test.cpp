// The IDispatch the tests and the demo host watch the controls with: its
// IUnknown is its own, so it is tested on its own.
#include "host_support/untyped_dispatch.h"

#include <gtest/gtest.h>

#include <ocidl.h>

#include <vector>

namespace tav::host {
namespace {

// An IID nobody lists, asked for at run time (as a connection point asks a
// sink for its event interface).
constexpr IID asked_at_run_time = {0x2c8a7e51, 0x0d4b, 0x4f6e, {0x9a, 0x31, 0x5e, 0x77, 0x10, 0xc2, 0x4b, 0x86}};

class probe final : public untyped_dispatch<probe, IPersist> {
public:
    explicit probe(int& alive) noexcept : alive_(alive) { ++alive_; }

    static std::span<const dispatch_name> names() noexcept {
        static constexpr dispatch_name table[] = {{L"Value", DISPID_VALUE}, {L"Done", 1}};
        return table;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        return S_OK;
    }
    STDMETHODIMP GetClassID(CLSID*) noexcept override { return E_NOTIMPL; }

private:
    ~probe() override { --alive_; }
    void* query_more(REFIID riid) noexcept override {
        return riid == asked_at_run_time ? static_cast<IDispatch*>(this) : nullptr;
    }

    int& alive_;
};

class nameless final : public untyped_dispatch<nameless> {
public:
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        return S_OK;
    }
};

TEST(UntypedDispatch, AnswersItsInterfacesEachWithAReferenceAndOneIdentity) {
    int alive = 0;
    auto* object = new probe(alive);
    IUnknown* identity = object->identity();
    struct asked {
        const char* what;
        IID iid;
        void* expected;
    } const cases[] = {
        {"IUnknown", IID_IUnknown, identity},
        {"IDispatch", IID_IDispatch, identity},
        {"a listed interface", IID_IPersist, static_cast<IPersist*>(object)},
        {"an IID known at run time", asked_at_run_time, identity},
    };
    for (const asked& c : cases) {
        void* out = nullptr;
        EXPECT_EQ(object->QueryInterface(c.iid, &out), S_OK) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
        if (!out) continue;
        IUnknown* again = nullptr;  // every interface leads back to the same IUnknown
        ASSERT_EQ(static_cast<IUnknown*>(out)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
        EXPECT_EQ(again, identity) << c.what;
        EXPECT_EQ(again->Release(), 2u) << c.what;
        EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u) << c.what;
    }

    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IConnectionPointContainer, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(alive, 0);
}

TEST(UntypedDispatch, HasNoTypeInformation) {
    int alive = 0;
    auto* object = new probe(alive);
    UINT count = 7;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(object->GetTypeInfoCount(nullptr), E_POINTER);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, nullptr), DISP_E_BADINDEX);
    object->Release();
    EXPECT_EQ(alive, 0);
}

TEST(UntypedDispatch, LooksUpAMembersNameInItsOwnTableCaseBlind) {
    int alive = 0;
    auto* object = new probe(alive);
    struct lookup {
        std::vector<const wchar_t*> names;
        HRESULT expected;
        std::vector<DISPID> ids;
    } const cases[] = {
        {{L"Done"}, S_OK, {1}},
        {{L"dONE"}, S_OK, {1}},
        {{L"value"}, S_OK, {DISPID_VALUE}},
        {{L"Don"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {{L"Doner"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {{L"Picture"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {{L""}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {{nullptr}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        // The member is found; names of its arguments are not known.
        {{L"Done", L"finger"}, DISP_E_UNKNOWNNAME, {1, DISPID_UNKNOWN}},
        {{L"Picture", L"finger"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, DISPID_UNKNOWN}},
    };
    for (const lookup& c : cases) {
        std::vector<LPOLESTR> names;
        for (const wchar_t* n : c.names) names.push_back(const_cast<LPOLESTR>(n));
        std::vector<DISPID> ids(names.size(), 42);
        const auto what = ::testing::Message() << "first name " << (c.names[0] ? c.names[0] : L"(null)");
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), LOCALE_USER_DEFAULT,
                                        ids.data()),
                  c.expected)
            << what;
        EXPECT_EQ(ids, c.ids) << what;
    }

    LPOLESTR done = const_cast<LPOLESTR>(L"Done");
    DISPID id = 42;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, nullptr, 1, LOCALE_USER_DEFAULT, &id), E_POINTER);
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &done, 1, LOCALE_USER_DEFAULT, nullptr), E_POINTER);
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, nullptr, 0, LOCALE_USER_DEFAULT, nullptr), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, 42);
    object->Release();

    auto* without = new nameless;
    EXPECT_EQ(without->GetIDsOfNames(IID_NULL, &done, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    EXPECT_EQ(without->Release(), 0u);
}

}  // namespace
}  // namespace tav::host
