#include "library/library_description.h"
#include "library/type_description.h"

#include <tavlayer.h>

namespace tav::library {
namespace {

// Recompose on resize, can't link inside, inside-out, activate when visible,
// set client site first: containers embed both controls alike.
constexpr DWORD control_misc_status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                      OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
static_assert(control_misc_status == 0x20191);

// Toolbox bitmap resources (tavlayer.rc).
constexpr int reg_tav_bitmap = 30001;
constexpr int ver_tav_bitmap = 30000;

const control_registration controls[] = {
    {&CLSID_RegTav, L"tavlayer.RegTav", control_misc_status, reg_tav_bitmap},
    {&CLSID_VerTav, L"tavlayer.VerTav", control_misc_status, ver_tav_bitmap},
};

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
