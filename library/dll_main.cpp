// The library has no load-time work of its own: the entry point records the
// module for the framework (resources, type library, registered path) and, when
// a host unloads the library, frees the display context the twips reads keep
// (at process exit the system frees it).
#include "framework/implements.h"
#include "framework/twips.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    if (reason == DLL_PROCESS_ATTACH) tav::module::set_instance(instance);
    if (reason == DLL_PROCESS_DETACH && !reserved) tav::release_screen_context();
    return TRUE;
}
