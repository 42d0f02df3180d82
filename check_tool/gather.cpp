#include "check_tool/gather.h"

#include "check_tool/sdk_classes.h"
#include "library/library_description.h"

namespace tav::check {
namespace {

// "tavlayer.RegTav" names the class RegTav.
std::wstring class_name_of(std::wstring_view prog_id) {
    const size_t point = prog_id.rfind(L'.');
    return std::wstring(point == std::wstring_view::npos ? prog_id : prog_id.substr(point + 1));
}

}  // namespace

findings gather() {
    findings all;
    all.process = this_process();
    all.places = places_of_this_windows(all.process.windows_64bit);
    // Windows shares ProgID keys between the views: the process's own view shows them.
    std::vector<place> own_view;
    for (const place& p : all.places)
        if (p.bits == all.process.bits) own_view.push_back(p);
    const server_registration& library = library::registration();
    for (const control_class* control : library.controls) {
        control_findings c;
        c.name = class_name_of(control->prog_id);
        c.prog_id = control->prog_id;
        c.clsid = *control->clsid;
        c.servers = class_servers(c.clsid, all.places);
        c.prog_ids = prog_id_classes(c.prog_id, own_view);
        c.creation = create_control(c.clsid, c.prog_id);
        all.controls.push_back(std::move(c));
    }
    all.type_library =
        type_library_files(*library.type_library, library.major, library.minor, all.process.windows_64bit);
    for (const sdk_class& s : sdk_classes())
        all.sdk.push_back({std::wstring(s.name), *s.clsid, class_servers(*s.clsid, all.places)});
    return all;
}

}  // namespace tav::check
