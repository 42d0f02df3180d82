// tavsim.dll: a simulated fingerprint SDK for tests and the demo. It serves
// the SDK's classes under the SDK's own class identifiers, and the controller.
#include "framework/class_object.h"
#include "framework/implements.h"
#include "sdk/identifiers.h"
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

// Making an SDK object is an SDK call: logged, and FailNext can make it fail.
template <class T, const wchar_t* call>
HRESULT make_sdk_object(REFIID riid, void** out) noexcept {
    the_state().record(call);
    TAV_RETURN_IF_FAILED(prepared_failure(call));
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
    if (reason == DLL_PROCESS_ATTACH) tav::module::set_instance(instance);
    if (reason == DLL_PROCESS_DETACH && !reserved) tav::sim::forget_playback_class();
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    return tav::get_class_object(tav::sim::classes, clsid, riid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tav::can_unload_now(); }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    return tav::sim::register_simulator(tav::module::instance());
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return tav::sim::unregister_simulator(tav::module::instance());
}
