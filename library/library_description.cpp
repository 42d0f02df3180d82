#include "library/library_description.h"

#include "enroll/reg_tav.h"
#include "library/type_description.h"
#include "verify/ver_tav.h"

#include <tavlayer.h>

namespace tav::library {
namespace {

const control_class* const controls[] = {&enroll::reg_tav_class, &verify::ver_tav_class};

const server_registration server = {
    &LIBID_tavlayer,
    type_description::tavlayer.major,
    type_description::tavlayer.minor,
    L"Apartment",
    controls,
};

}  // namespace

const server_registration& registration() noexcept { return server; }

}  // namespace tav::library
