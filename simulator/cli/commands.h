#pragma once
// tavsim.exe's commands; each returns the process's exit code.
#include <string_view>

namespace tav::sim::cli {

// 0 written; 2 the description is malformed (nothing written); 1 it could not be written.
int play(std::wstring_view description);
int status();
// 0 nothing is described any more; 1 the files could not be removed.
int stop();

}  // namespace tav::sim::cli
