#pragma once
// One line of advice in plain words for each result the check reports.
#include "check_tool/findings.h"

#include <string>

namespace tav::check {

// For the creation of a control that gave hr (by class identifier, or by ProgID).
std::wstring creation_advice(const process_facts& process, const control_findings& control, HRESULT hr,
                             bool by_prog_id);

// For the fingerprint SDK's registration as a whole.
std::wstring sdk_advice(const findings& all);

}  // namespace tav::check
