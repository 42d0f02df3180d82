// The exports: each enters the boundary (framework/boundary.h) and hands its
// call, with the library's description, to the framework.
#include "framework/boundary.h"
#include "framework/class_object.h"
#include "framework/control_class.h"
#include "framework/registration.h"
#include "library/library_description.h"

using tav::enter;
using tav::inside;

STDAPI DllRegisterServer() noexcept {
    return enter([](inside in) { return tav::register_server(in, tav::library::registration(), tav::module::instance()); });
}

STDAPI DllUnregisterServer() noexcept {
    return enter([](inside in) { return tav::unregister_server(in, tav::library::registration()); });
}

STDAPI DllInstall(BOOL install, LPCWSTR command_line) noexcept {
    return enter([&](inside in) {
        return tav::install_server(in, tav::library::registration(), tav::module::instance(), install != FALSE,
                                   command_line);
    });
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) noexcept {
    return enter([&](inside) {
        return tav::get_class_object(tav::library::registration().controls, clsid, riid, out);
    });
}

STDAPI DllCanUnloadNow() noexcept {
    return enter([](inside) { return tav::can_unload_now(); });
}
