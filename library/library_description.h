#pragma once
// What makes the two controls one library: the classes it serves and what
// registration writes for them.
#include "framework/class_object.h"
#include "framework/registration.h"

#include <span>

namespace tav::library {

// For DllGetClassObject.
std::span<const class_entry> classes() noexcept;

// For DllRegisterServer, DllUnregisterServer and DllInstall.
const server_registration& registration() noexcept;

}  // namespace tav::library
