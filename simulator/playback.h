#pragma once
// AutoPlay: after a start call, the script's events are delivered one by one
// on the starting thread's message loop, each after a pause, as a reader
// would deliver them. A playback ends with its script, when its operation
// goes away, or when the operation is started again (it then starts over).
#include <windows.h>

#include "simulator/script.h"

#include <optional>
#include <vector>

namespace tav::sim {

// Without a pause of its own, each event waits AutoPlay's pause as it is then.
HRESULT play(long operation, const std::vector<script_step>& script,
             std::optional<long> pause_ms = std::nullopt) noexcept;
void stop_playback(long operation) noexcept;
void stop_all_playbacks() noexcept;
bool playing() noexcept;

// At unload: the window class goes (no window of it is left by then).
void forget_playback_class() noexcept;

}  // namespace tav::sim
