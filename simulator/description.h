#pragma once
// A described play: what the reader delivers, start by start, to hosts that
// never touch the controller (tavsim play writes it, tavsim.dll plays it).
// Clauses are separated by ';', blanks around tokens are free:
//   readers S1,S2,...   the serials a new reader list enumerates
//   pause MS            the pause before each event of the operations after it
//   anything else       one operation: AutoPlay's tokens (script_token.h),
//                       played after the n-th operation start for the n-th such clause
// e.g. "readers A100-0001; pause 50; q3 q0 q0 q0 q0 done:7; q0 done:7; q0 done:3".
#include "simulator/script_token.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tav::sim {

struct described_operation {
    std::vector<script_step> steps;
    long pause_ms;
    std::wstring text;  // its tokens, one blank between them, for status and the reader's log
};

struct description {
    std::vector<std::wstring> readers;
    std::vector<described_operation> operations;
};

struct description_error {
    size_t position;  // of the first character in fault, from 1
    std::wstring what;
};

// The description, or (false) the first thing wrong with it. Throws only
// std::bad_alloc.
bool read_description(std::wstring_view text, description& out, description_error& error);

}  // namespace tav::sim
