#pragma once
// AutoPlay scripts: what a reader delivers after a start call, as text of
// the tokens in script_token.h separated by blanks, e.g.
// "q3 q0 q0 q5 q0 q0 done:7".
#include <windows.h>

#include "simulator/script_token.h"

#include <string_view>
#include <vector>

namespace tav::sim {

// E_INVALIDARG with error information naming the first token it cannot read.
HRESULT parse_script(std::wstring_view text, std::vector<script_step>& out) noexcept;

}  // namespace tav::sim
