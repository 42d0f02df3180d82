#pragma once
// Raising the operations' events, as a reader would: each call delivers one
// event synchronously to the operation's connected sinks and records how many
// it reached (state::delivered).
#include <windows.h>

#include <oaidl.h>

namespace tav::sim {

class operation_core;

// A new sample picture that looks like quality `look`.
HRESULT raise_sample_ready(operation_core& op, long look) noexcept;
HRESULT raise_sample_quality(operation_core& op, long code) noexcept;
// finger >= 0: a template of that finger; -1: an empty reference; -2: no template.
HRESULT raise_done(operation_core& op, long finger) noexcept;
HRESULT raise_error(operation_core& op, long code) noexcept;
HRESULT raise_event(operation_core& op, DISPID id, const VARIANT& argument) noexcept;

}  // namespace tav::sim
