#pragma once
// The virtual reader's play description as the reader itself reads it
// (its own reading code, shared with tavsim.exe): where it is, what the next
// operation start plays, and any problem that keeps it from playing.
#include <string>
#include <vector>

namespace tav::check {

// The report's lines: the first names the file, each further one a fact.
std::vector<std::wstring> virtual_reader_play();

}  // namespace tav::check
