#pragma once
// Where a described play lives, for tavsim.exe and tavsim.dll alike: the
// description in a text file of its own (TAVSIM_PLAY, a Windows path, when
// set; else %LOCALAPPDATA%\tavsim\play.txt), and beside it, in that path with
// ".state" added, the reader's progress through it and any problem it met.
#include <string>
#include <string_view>

namespace tav::sim {

// Empty when TAVSIM_PLAY is unset and the process has no LOCALAPPDATA.
std::wstring description_file();
std::wstring state_file(std::wstring_view description);

}  // namespace tav::sim
