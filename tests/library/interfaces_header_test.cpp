// The generated tavlayer.h: C and C++ see the same function tables and the
// same identifiers, and __uuidof knows the interfaces and classes.
#include <tavlayer.h>

#include <gtest/gtest.h>

#include <vector>

extern "C" {
const GUID* c_clsid_reg_tav(void);
const GUID* c_iid_ver_tav(void);
void c_call_reg_tav(_RegTav* p, HRESULT results[6]);
void c_call_ver_tav(_VerTav* p, HRESULT results[9]);
}

namespace {

// A distinct answer per function-table slot after IDispatch's.
constexpr HRESULT slot(int n) { return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_ITF, 0x200 + n); }

template <class Interface>
struct answers_by_slot : Interface {
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

struct reg_tav_slots final : answers_by_slot<_RegTav> {
    STDMETHODIMP GetTemplate(BSTR*) override { return slot(0); }
    STDMETHODIMP Create() override { return slot(1); }
    STDMETHODIMP Remove() override { return slot(2); }
    STDMETHODIMP Run() override { return slot(3); }
    STDMETHODIMP SetPriority(LONG*) override { return slot(4); }
    STDMETHODIMP GetDeviceSerial(BSTR*) override { return slot(5); }
};

struct ver_tav_slots final : answers_by_slot<_VerTav> {
    STDMETHODIMP Create() override { return slot(0); }
    STDMETHODIMP put_SetPriority(SHORT) override { return slot(1); }
    STDMETHODIMP Remove() override { return slot(2); }
    STDMETHODIMP Run() override { return slot(3); }
    STDMETHODIMP SetTemplate(BSTR*) override { return slot(4); }
    STDMETHODIMP Results(LONG*) override { return slot(5); }
    STDMETHODIMP SaveImage(BSTR*) override { return slot(6); }
    STDMETHODIMP Compare(BSTR*, DOUBLE*, DOUBLE*, LONG*) override { return slot(7); }
    STDMETHODIMP GetDeviceSerial(BSTR*) override { return slot(8); }
};

std::vector<HRESULT> slots(int count) {
    std::vector<HRESULT> s;
    for (int i = 0; i < count; ++i) s.push_back(slot(i));
    return s;
}

TEST(InterfacesHeader, CCallsReachTheSameSlotsAsCppDeclares) {
    reg_tav_slots reg;
    std::vector<HRESULT> reg_results(6);
    c_call_reg_tav(&reg, reg_results.data());
    EXPECT_EQ(reg_results, slots(6));

    ver_tav_slots ver;
    std::vector<HRESULT> ver_results(9);
    c_call_ver_tav(&ver, ver_results.data());
    EXPECT_EQ(ver_results, slots(9));
}

TEST(InterfacesHeader, CAndCppShareTheIdentifiers) {
    EXPECT_EQ(*c_clsid_reg_tav(), CLSID_RegTav);
    EXPECT_EQ(*c_iid_ver_tav(), IID__VerTav);
}

TEST(InterfacesHeader, UuidofKnowsEveryInterfaceAndClass) {
    EXPECT_EQ(__uuidof(_RegTav), IID__RegTav);
    EXPECT_EQ(__uuidof(_VerTav), IID__VerTav);
    EXPECT_EQ(__uuidof(__RegTav), DIID___RegTav);
    EXPECT_EQ(__uuidof(__VerTav), DIID___VerTav);
    EXPECT_EQ(__uuidof(RegTav), CLSID_RegTav);
    EXPECT_EQ(__uuidof(VerTav), CLSID_VerTav);
}

}  // namespace
