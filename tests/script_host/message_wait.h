#pragma once
// WScript.Sleep: the time passes with this thread's messages dispatched, so
// that the objects the script made can raise their events meanwhile.
#include <windows.h>

namespace tav::script {

// Returns after `milliseconds`, or as soon as `stop` is set by a handler.
void wait_with_messages(DWORD milliseconds, const bool& stop) noexcept;

}  // namespace tav::script
