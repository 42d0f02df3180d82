#pragma once
// The members a control's type information declares, as a caller that
// builds its calls from the type library sees them.
#include <windows.h>

#include <oaidl.h>

#include <string>
#include <vector>

namespace tav::reliability {

struct parameter_type {
    VARTYPE vt;         // the declared type, VT_USERDEFINED and the like included
    bool by_reference;  // declared as a pointer
};

struct member_signature {
    DISPID id = DISPID_UNKNOWN;
    WORD flags = DISPATCH_METHOD;  // the DISPATCH_ flag of its invoke kind
    std::wstring name;
    std::vector<std::wstring> parameter_names;
    std::vector<parameter_type> parameters;  // without the return value
    bool returns_value = false;
};

// The functions of the dual interface behind control (its vtable view).
std::vector<member_signature> members_of(IDispatch* control);

}  // namespace tav::reliability
