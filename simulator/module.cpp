// tavsim.dll: a simulated fingerprint SDK for tests and the demo. It serves
// the SDK's classes under the SDK's own class identifiers, and the controller.
#include "sdk/identifiers.h"
#include "simulator/com/object.h"
#include "simulator/controller.h"
#include "simulator/failure.h"
#include "simulator/matcher_object.h"
#include "simulator/operation_object.h"
#include "simulator/playback.h"
#include "simulator/reader_objects.h"
#include "simulator/registration.h"
#include "simulator/state.h"
#include "simulator/template_object.h"

namespace tav::sim {
namespace {

// Makes a new instance of one class and answers riid on it.
using instance_maker = HRESULT (*)(REFIID riid, void** out);

template <class T>
HRESULT make_instance(REFIID riid, void** out) noexcept {
    return guarded([&] { return make<T>()->QueryInterface(riid, out); });
}

class class_object final : public com_object<class_object, IClassFactory> {
public:
    explicit class_object(instance_maker make) noexcept : make_(make) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) noexcept override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return make_(riid, out);
    }
    STDMETHODIMP LockServer(BOOL lock) noexcept override {
        if (lock)
            module::lock();
        else
            module::unlock();
        return S_OK;
    }

private:
    instance_maker make_;
};

struct class_entry {
    const CLSID* clsid;
    instance_maker make;
};

// Making an SDK object is an SDK call: logged, and FailNext can make it fail.
template <class T, const wchar_t* call>
HRESULT make_sdk_object(REFIID riid, void** out) noexcept {
    the_state().record(call);
    TAV_SIM_RETURN_IF_FAILED(prepared_failure(call));
    return make_instance<T>(riid, out);
}

constexpr wchar_t create_reader_list[] = L"CreateReaderList";
constexpr wchar_t create_enrollment_op[] = L"CreateEnrollmentOp";
constexpr wchar_t create_verify_capture_op[] = L"CreateVerifyCaptureOp";
constexpr wchar_t create_template[] = L"CreateTemplate";
constexpr wchar_t create_matcher[] = L"CreateMatcher";

constexpr class_entry classes[] = {
    {&sdk::clsid_reader_list, make_sdk_object<reader_list_object, create_reader_list>},
    {&sdk::clsid_enrollment_op, make_sdk_object<enrollment_object, create_enrollment_op>},
    {&sdk::clsid_verify_capture_op, make_sdk_object<verify_capture_object, create_verify_capture_op>},
    {&sdk::clsid_template, make_sdk_object<template_object, create_template>},
    {&sdk::clsid_matcher, make_sdk_object<matcher_object, create_matcher>},
    {&clsid_controller, make_instance<controller_object>},
};

}  // namespace
}  // namespace tav::sim

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    if (reason == DLL_PROCESS_ATTACH) tav::sim::module::set_instance(instance);
    if (reason == DLL_PROCESS_DETACH && !reserved) tav::sim::forget_playback_class();
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    using namespace tav::sim;
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const class_entry& entry : classes) {
        if (*entry.clsid != clsid) continue;
        return guarded([&] { return make<class_object>(entry.make)->QueryInterface(riid, out); });
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// No object and no class-object lock left.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tav::sim::module::count() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    return tav::sim::register_simulator(tav::sim::module::instance());
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return tav::sim::unregister_simulator(tav::sim::module::instance());
}

// regsvr32 /n /i:replace tavsim.dll registers over another server; regsvr32 /u /n /i tavsim.dll unregisters.
extern "C" HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR command_line) {
    return tav::sim::install_simulator(tav::sim::module::instance(), install != FALSE,
                                       command_line ? command_line : L"");
}
