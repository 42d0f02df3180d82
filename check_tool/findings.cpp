#include "check_tool/findings.h"

#include <algorithm>

namespace tav::check {
namespace {

template <class Keep>
std::vector<found_file> only(const std::vector<found_file>& servers, Keep keep) {
    std::vector<found_file> kept;
    std::copy_if(servers.begin(), servers.end(), std::back_inserter(kept), keep);
    return kept;
}

}  // namespace

std::vector<found_file> read_by(const process_facts& process, const std::vector<found_file>& servers) {
    return only(servers, [&](const found_file& f) { return reads(process, f.place); });
}

std::vector<found_file> of_own_bits(const process_facts& process, const std::vector<found_file>& servers) {
    return only(servers, [&](const found_file& f) { return f.place.bits == process.bits; });
}

std::vector<found_file> of_other_bits(const process_facts& process, const std::vector<found_file>& servers) {
    return only(servers, [&](const found_file& f) { return f.place.bits != process.bits; });
}

const found_file* used(const process_facts& process, const std::vector<found_file>& servers) {
    const found_file* chosen = nullptr;
    for (const found_file& f : servers) {
        if (!reads(process, f.place)) continue;
        if (!chosen || f.place.scope == scope::user) chosen = &f;
    }
    return chosen;
}

bool usable(const process_facts& process, const std::vector<found_file>& servers) {
    const found_file* f = used(process, servers);
    return f && f->file.exists;
}

bool control_created(const control_findings& control) {
    return SUCCEEDED(control.creation.by_class_id) && SUCCEEDED(control.creation.by_prog_id);
}

bool sdk_registered(const findings& all) {
    return std::all_of(all.sdk.begin(), all.sdk.end(),
                       [&](const sdk_class_findings& c) { return usable(all.process, c.servers); });
}

}  // namespace tav::check
