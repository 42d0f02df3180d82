#include "library/library_description.h"

#include "enroll/reg_tav.h"
#include "verify/ver_tav.h"

#include <tavlayer.h>

namespace tav::library {
namespace {

const class_entry table[] = {
    {&CLSID_RegTav, &enroll::create_reg_tav},
    {&CLSID_VerTav, &verify::create_ver_tav},
};

}  // namespace

std::span<const class_entry> classes() noexcept { return table; }

}  // namespace tav::library
