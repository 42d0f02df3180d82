#pragma once
// The two controls as the tests meet them: made through their makers (linked
// into the test), with what tells them apart.
#include "enroll/reg_tav.h"
#include "verify/ver_tav.h"

#include "framework/com_ptr.h"
#include "framework/twips.h"

#include <tavlayer.h>

#include <ostream>

namespace tav::testing {

struct control_kind {
    const char* name;
    HRESULT (*make)(REFIID, void**) noexcept;
    const CLSID* clsid;
    const IID* dual;
    const IID* events;
    float width_twips;
    float height_twips;
};

inline const control_kind reg_tav{"RegTav", &enroll::create_reg_tav, &CLSID_RegTav, &IID__RegTav,
                                  &DIID___RegTav, 8190, 3765};
inline const control_kind ver_tav{"VerTav", &verify::create_ver_tav, &CLSID_VerTav, &IID__VerTav,
                                  &DIID___VerTav, 1950, 3795};

inline std::ostream& operator<<(std::ostream& out, const control_kind& kind) { return out << kind.name; }

template <class Interface>
com_ptr<Interface> make_control(const control_kind& kind) {
    com_ptr<Interface> control;
    kind.make(__uuidof(Interface), control.put_void());
    return control;
}

// The control behind an interface pointer, for what only C++ reaches (fire_event, surface).
inline control_base& base_of(const control_kind& kind, IUnknown* control) {
    com_ptr<IDispatch> dispatch;
    control->QueryInterface(*kind.dual, dispatch.put_void());
    if (kind.clsid == &CLSID_RegTav) return *static_cast<enroll::reg_tav*>(static_cast<_RegTav*>(dispatch.get()));
    return *static_cast<verify::ver_tav*>(static_cast<_VerTav*>(dispatch.get()));
}

}  // namespace tav::testing
