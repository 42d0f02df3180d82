#pragma once
// The described play (tavsim play) as the SDK's objects meet it, for hosts
// that never touch the controller: each operation start with no AutoPlay set
// takes the next operation clause, for every process alike; a new reader
// list with no reader added through the controller enumerates the readers
// clause. A description that cannot be read plays nothing, and the reason is
// recorded in the state file for tavsim status and the check tool.
#include "simulator/description.h"

#include <optional>
#include <string>
#include <vector>

namespace tav::sim {

// The clause for the start just made; the position advanced for every process.
std::optional<described_operation> take_described_operation() noexcept;

// Empty without a description or a readers clause.
std::vector<std::wstring> described_readers() noexcept;

}  // namespace tav::sim
