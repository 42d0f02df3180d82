// The exports: each hands its call, with the library's description, to the framework.
#include "framework/class_object.h"
#include "framework/control_class.h"
#include "framework/registration.h"
#include "library/library_description.h"

STDAPI DllRegisterServer() noexcept { return tav::register_server(tav::library::registration(), tav::module::instance()); }

STDAPI DllUnregisterServer() noexcept { return tav::unregister_server(tav::library::registration()); }

STDAPI DllInstall(BOOL install, LPCWSTR command_line) noexcept {
    return tav::install_server(tav::library::registration(), tav::module::instance(), install != FALSE, command_line);
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) noexcept {
    return tav::get_class_object(tav::library::registration().controls, clsid, riid, out);
}

STDAPI DllCanUnloadNow() noexcept { return tav::can_unload_now(); }
