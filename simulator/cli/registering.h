#pragma once
// tavsim register [--replace] / unregister: the tavsim.dll beside tavsim.exe
// registered through its own DllInstall, so that what it refuses or replaces
// is said on this console (regsvr32 is a windowed program on Windows).
namespace tav::sim::cli {

// 0 done; 5 refused or failed, as regsvr32 answers.
int register_beside(bool replace);
int unregister_beside();

}  // namespace tav::sim::cli
