#pragma once
// The demo's waits: the thread keeps dispatching its messages (the
// container's, the controls', the SDK's events) while it waits.
#include <windows.h>

#include <functional>

namespace tav::demo {

// Dispatches messages until `done` answers true (then true) or `timeout_ms`
// has passed or the thread was asked to quit (then false).
bool pump_until(const std::function<bool()>& done, DWORD timeout_ms);

// Dispatches messages for this long (lets windows repaint).
void pump_for(DWORD milliseconds);

}  // namespace tav::demo
