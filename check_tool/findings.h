#pragma once
// Everything the check found, gathered before anything is printed: the report
// and the advice read the same facts.
#include <windows.h>

#include "check_tool/creation.h"
#include "check_tool/registrations.h"
#include "check_tool/this_process.h"

#include <optional>
#include <string>
#include <vector>

namespace tav::check {

struct control_findings {
    std::wstring name;  // RegTav
    std::wstring prog_id;
    CLSID clsid;
    std::vector<found_file> servers;  // in every place
    std::vector<found_class> prog_ids;
    check::creation creation;
};

struct sdk_class_findings {
    std::wstring name;
    CLSID clsid;
    std::vector<found_file> servers;  // in every place
};

struct findings {
    process_facts process;
    std::vector<place> places;
    std::vector<control_findings> controls;
    std::vector<found_type_library> type_library;
    std::vector<sdk_class_findings> sdk;
};

// The registrations of the process's own bitness, in places COM reads for it.
std::vector<found_file> read_by(const process_facts& process, const std::vector<found_file>& servers);
// Those of the process's bitness in any place, and those of the other bitness.
std::vector<found_file> of_own_bits(const process_facts& process, const std::vector<found_file>& servers);
std::vector<found_file> of_other_bits(const process_facts& process, const std::vector<found_file>& servers);

// The registration COM uses for this process: the user's over the machine's,
// where it reads the user's at all. Null when there is none it reads.
const found_file* used(const process_facts& process, const std::vector<found_file>& servers);

// A class COM can load for this process: the registration it uses names a file that is there.
bool usable(const process_facts& process, const std::vector<found_file>& servers);

bool control_created(const control_findings& control);
bool sdk_registered(const findings& all);

}  // namespace tav::check
