// tavsim.exe: tells the virtual reader (tavsim.dll) from outside any host
// what to play, start by start, through the description file both read.
#include "simulator/cli/commands.h"
#include "simulator/cli/console.h"

#include <string>

namespace {

constexpr wchar_t usage[] =
    L"usage: tavsim play \"<description>\"   what the virtual reader plays, start by start\n"
    L"       tavsim status                 the description, what plays next, any problem\n"
    L"       tavsim stop                   no description any more\n"
    L"A description: clauses separated by ';'\n"
    L"  readers S1,S2,...   the serials a new reader list enumerates (else it is empty)\n"
    L"  pause MS            the pause before each event of the operations after it (default 300)\n"
    L"  qN sample done:F error:C ...   one operation: what the n-th operation start plays\n"
    L"e.g. tavsim play \"readers A100-0001; pause 50; q3 q0 q0 q0 q0 done:7; q0 done:7; q0 done:3\"\n"
    L"The file: TAVSIM_PLAY when set, else %LOCALAPPDATA%\\tavsim\\play.txt.\n";

}  // namespace

int wmain(int argc, wchar_t** argv) {
    using namespace tav::sim::cli;
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"play" && argc > 2) {
        // Unquoted words are one description, as if quoted.
        std::wstring description = argv[2];
        for (int i = 3; i < argc; ++i) description += std::wstring(L" ") + argv[i];
        return play(description);
    }
    if (command == L"status" && argc == 2) return status();
    if (command == L"stop" && argc == 2) return stop();
    if (command == L"help" || command == L"-h" || command == L"--help" || command == L"/?") {
        print(usage);
        return 0;
    }
    print_error(usage);
    return 2;
}
