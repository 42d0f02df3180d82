// The error boundary by construction: a fault planted at the top of the body
// of each kind of entry point (a failing face lookup, a failing registry step,
// an allocation failure) reaches the caller as the fault's HRESULT with its
// error information, never as a terminate. The seam is in this test's copies
// of the library code alone (tests/boundary/CMakeLists.txt).
#include "enroll/reg_tav.h"
#include "enroll/reg_tav_face.h"
#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/control_class.h"
#include "framework/error.h"
#include "framework/fault_seam.h"
#include "framework/implements.h"
#include "framework/registry_key.h"
#include "library/library_description.h"
#include "sdk/event_member.h"
#include "verify/ver_tav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include <tavlayer.h>

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out);
STDAPI DllCanUnloadNow();
STDAPI DllRegisterServer();

namespace tav::test {
namespace {

// --- the faults: each a real failing step of the library's own --------------

struct planted_fault {
    const char* name;
    seam::fault step;
    HRESULT hr;
    std::wstring_view description;
};

void face_lookup_fails() {
    static const auto face = enroll::make_reg_tav_face();
    face->shape(L"no such element");
}

void registry_step_fails() {
    // No key has this handle.
    registry_key::create(reinterpret_cast<HKEY>(std::uintptr_t{0x7f5f0000}), L"tavlayer planted fault");
}

void allocation_fails() {
    volatile std::size_t huge = SIZE_MAX / 2;
    ::operator delete(::operator new(huge));
}

const planted_fault faults[] = {
    {"FaceLookup", &face_lookup_fails, E_INVALIDARG, L"The face has no element of that name"},
    {"RegistryStep", &registry_step_fails, HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE),
     L"Cannot create the registry key tavlayer planted fault"},
    {"Allocation", &allocation_fails, E_OUTOFMEMORY, L"Out of memory"},
};

// While it lives, every entry point's body starts with the planted step.
class planting {
public:
    explicit planting(seam::fault step) noexcept { seam::planted = step; }
    ~planting() { seam::planted = nullptr; }
    planting(const planting&) = delete;
    planting& operator=(const planting&) = delete;
};

// --- what the entry points are called on --------------------------------------

// An event source that keeps the sink advised on it, for the SDK's side of a handler.
struct fake_source final : implements<fake_source, unguarded<IConnectionPointContainer, IConnectionPoint>> {
    com_ptr<IUnknown> sink;

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID, IConnectionPoint** out) noexcept override {
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetConnectionInterface(IID*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer**) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IUnknown* advised, DWORD* cookie) noexcept override {
        sink = com_ptr<IUnknown>::from(advised);
        *cookie = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD) noexcept override {
        sink.reset();
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) noexcept override { return E_NOTIMPL; }
};

constexpr IID events_of_source = {0x5d2c1a40, 0x1b7e, 0x4f0a, {0x9c, 0x61, 0x3e, 0x27, 0x80, 0x4b, 0x11, 0x0d}};
constexpr DISPID some_event = 7;

struct subjects {
    com_ptr<_RegTav> reg;
    com_ptr<_VerTav> ver;
    com_ptr<IClassFactory> factory;
    com_ptr<IConnectionPoint> point;
    com_ptr<fake_source> source;
    sdk::event_member<IConnectionPointContainer> member{
        events_of_source, nullptr, {sdk::event_handler::on_code(some_event, [](LONG) { return S_OK; })}};

    subjects() {
        EXPECT_EQ(enroll::create_reg_tav(IID__RegTav, reg.put_void()), S_OK);
        EXPECT_EQ(verify::create_ver_tav(IID__VerTav, ver.put_void()), S_OK);
        EXPECT_EQ(DllGetClassObject(CLSID_RegTav, IID_IClassFactory, factory.put_void()), S_OK);
        com_ptr<IConnectionPointContainer> points;
        EXPECT_EQ(reg.query(points), S_OK);
        EXPECT_EQ(points->FindConnectionPoint(DIID___RegTav, point.put()), S_OK);
        source = make<fake_source>();
        EXPECT_EQ(member.store(com_ptr<IConnectionPointContainer>::from(source.get())), S_OK);
    }
};

// --- the entry points: one of each kind, or more --------------------------------

struct entry_point {
    const char* name;
    std::function<HRESULT(subjects&)> call;
};

HRESULT invoke_event(subjects& s) {
    com_ptr<IDispatch> sink;
    if (!s.source->sink || FAILED(s.source->sink.query(sink))) return E_UNEXPECTED;
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = 1;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    return sink->Invoke(some_event, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

const entry_point entry_points[] = {
    // control methods and a property
    {"RegTavRun", [](subjects& s) { return s.reg->Run(); }},
    {"RegTavSetPriority",
     [](subjects& s) {
         LONG priority = 2;
         return s.reg->SetPriority(&priority);
     }},
    {"VerTavCompare",
     [](subjects& s) {
         BSTR text = SysAllocString(L"00");
         double score = 0, level = 3;
         LONG verdict = 0;
         const HRESULT hr = s.ver->Compare(&text, &score, &level, &verdict);
         SysFreeString(text);
         return hr;
     }},
    {"VerTavResults",
     [](subjects& s) {
         LONG verdict = 0;
         return s.ver->Results(&verdict);
     }},
    {"VerTavSetPriorityProperty", [](subjects& s) { return s.ver->put_SetPriority(2); }},
    // the framework's interfaces
    {"DispatchInvoke",
     [](subjects& s) {
         DISPPARAMS none{};
         return s.reg->Invoke(DISPID__RegTav_Run, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
     }},
    {"OleObjectGetMiscStatus",
     [](subjects& s) {
         com_ptr<IOleObject> object;
         if (FAILED(s.reg.query(object))) return E_UNEXPECTED;
         DWORD status = 0;
         return object->GetMiscStatus(DVASPECT_CONTENT, &status);
     }},
    {"ViewObjectDraw",
     [](subjects& s) {
         com_ptr<IViewObject2> view;
         if (FAILED(s.ver.query(view))) return E_UNEXPECTED;
         HDC dc = CreateCompatibleDC(nullptr);
         const RECTL bounds{0, 0, 40, 40};
         const HRESULT hr =
             view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
         DeleteDC(dc);
         return hr;
     }},
    {"ConnectionPointAdvise",
     [](subjects& s) {
         DWORD cookie = 0;
         return s.point->Advise(s.source->identity(), &cookie);
     }},
    // the SDK's side: an event arriving at a handler's sink
    {"EventSinkInvoke", &invoke_event},
    // the class object and the exports
    {"ClassFactoryCreateInstance",
     [](subjects& s) {
         com_ptr<IUnknown> made;
         return s.factory->CreateInstance(nullptr, IID_IUnknown, made.put_void());
     }},
    {"DllGetClassObject",
     [](subjects&) {
         com_ptr<IClassFactory> factory;
         return DllGetClassObject(CLSID_VerTav, IID_IClassFactory, factory.put_void());
     }},
    {"DllCanUnloadNow", [](subjects&) { return DllCanUnloadNow(); }},
    {"DllRegisterServer", [](subjects&) { return DllRegisterServer(); }},
};

std::wstring description_on_thread() {
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return L"<no error information>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::wstring out = text ? text : L"";
    SysFreeString(text);
    return out;
}

class PlantedFault : public ::testing::TestWithParam<std::tuple<entry_point, planted_fault>> {
protected:
    void SetUp() override { ASSERT_EQ(OleInitialize(nullptr), S_OK); }
    void TearDown() override { OleUninitialize(); }
};

TEST_P(PlantedFault, ReachesTheCallerAsItsHresultWithErrorInformation) {
    const auto& [entry, fault] = GetParam();
    subjects s;
    SetErrorInfo(0, nullptr);
    HRESULT hr;
    {
        const planting planted(fault.step);
        hr = entry.call(s);
    }
    EXPECT_EQ(hr, fault.hr);
    EXPECT_EQ(description_on_thread(), fault.description);
}

TEST_P(PlantedFault, LeavesTheEntryPointWorkingOnceTheFaultIsGone) {
    const auto& [entry, fault] = GetParam();
    subjects s;
    {
        const planting planted(fault.step);
        entry.call(s);
    }
    // A call that needs nothing of the SDK still answers as it always does.
    LONG verdict = -1;
    EXPECT_EQ(s.ver->Results(&verdict), S_OK);
    EXPECT_EQ(verdict, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfEntryPoint, PlantedFault,
                         ::testing::Combine(::testing::ValuesIn(entry_points), ::testing::ValuesIn(faults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tav::test
