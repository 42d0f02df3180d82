#pragma once
// What makes the two controls one library: its type library and the rows of
// the controls it serves, which class objects and registration read.
#include "framework/registration.h"

namespace tav::library {

// For DllGetClassObject, DllRegisterServer, DllUnregisterServer and DllInstall.
const server_registration& registration() noexcept;

}  // namespace tav::library
