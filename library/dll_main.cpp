// The library has no load-time work of its own: the entry point only records
// the module for the framework (resources, type library, registered path).
#include "framework/implements.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) tav::module::set_instance(instance);
    return TRUE;
}
