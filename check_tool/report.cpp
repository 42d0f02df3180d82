#include "check_tool/report.h"

#include "check_tool/advice.h"
#include "check_tool/hresult_text.h"
#include "check_tool/output.h"
#include "check_tool/sdk_classes.h"
#include "check_tool/virtual_reader_play.h"
#include "framework/guid_text.h"
#include "library/library_description.h"
#include "library/type_description.h"

#include <algorithm>

namespace tav::check {
namespace {

const found_file* in_place(const std::vector<found_file>& servers, place p) {
    const auto it = std::find_if(servers.begin(), servers.end(), [p](const found_file& f) {
        return f.place.scope == p.scope && f.place.bits == p.bits;
    });
    return it == servers.end() ? nullptr : &*it;
}

std::wstring with_owner(const file_facts& file) {
    std::wstring text = describe(file);
    if (is_virtual_reader(file)) text += L" (the virtual reader)";
    return text;
}

void places_of(const findings& all, const std::vector<found_file>& servers) {
    for (const place& p : all.places) {
        const found_file* f = in_place(servers, p);
        say(L"  " + describe(p) + L": " + (f ? with_owner(f->file) : L"not registered"));
    }
}

void control_section(const findings& all, const control_findings& c) {
    say(c.name + L": " + c.prog_id + L" " + text_of(c.clsid));
    places_of(all, c.servers);
    if (c.prog_ids.empty()) say(L"  ProgID " + c.prog_id + L": not registered");
    for (const found_class& p : c.prog_ids) {
        std::wstring line = L"  ProgID " + c.prog_id + (p.place.scope == scope::machine ? L", machine" : L", user") +
                            L": names " + p.clsid;
        if (CompareStringOrdinal(p.clsid.c_str(), -1, text_of(c.clsid).c_str(), -1, TRUE) != CSTR_EQUAL)
            line += L", another class";
        say(line);
    }
}

void type_library_section(const findings& all) {
    const server_registration& library = library::registration();
    wchar_t version[16];
    wsprintfW(version, L"%u.%u", library.major, library.minor);
    say(L"Type library: " + std::wstring(type_description::tavlayer.name) + L" " + text_of(*library.type_library) +
        L" " + version);
    for (scope s : {scope::machine, scope::user}) {
        for (bits b : {bits::b32, bits::b64}) {
            if (b == bits::b64 && !all.process.windows_64bit) continue;
            const auto it = std::find_if(all.type_library.begin(), all.type_library.end(),
                                         [&](const found_type_library& t) { return t.scope == s && t.bits == b; });
            std::wstring line = s == scope::machine ? L"  machine, " : L"  user, ";
            line += b == bits::b32 ? L"win32: " : L"win64: ";
            say(line + (it == all.type_library.end() ? L"not registered" : describe(it->file)));
        }
    }
}

void sdk_section(const findings& all) {
    say(L"Fingerprint SDK, for " + std::wstring(describe(all.process.bits)) + L" programs:");
    for (const sdk_class_findings& c : all.sdk) {
        const found_file* registration = used(all.process, c.servers);
        std::wstring line = L"  " + c.name + L" " + text_of(c.clsid) + L": ";
        if (!registration) {
            line += L"not registered";
            const auto other = of_other_bits(all.process, c.servers);
            const auto ignored = of_own_bits(all.process, c.servers);
            if (!ignored.empty())
                line += L" where this program reads it (" + describe(ignored.front().place) + L" is ignored)";
            else if (!other.empty())
                line += L" (only in the " + describe(other.front().place) + L")";
            say(line);
            continue;
        }
        say(line + describe(registration->place) + L": " + with_owner(registration->file));
    }
    say(L"  Advice: " + sdk_advice(all));
    // What the virtual reader will play, when this program would use it.
    const bool virtual_reader = std::any_of(all.sdk.begin(), all.sdk.end(), [&](const sdk_class_findings& c) {
        const found_file* registration = used(all.process, c.servers);
        return registration && is_virtual_reader(registration->file);
    });
    if (!virtual_reader) return;
    say(L"");
    for (const std::wstring& line : virtual_reader_play()) say(line);
}

void creation_line(const findings& all, const control_findings& c, std::wstring_view how, HRESULT hr, bool by_prog_id) {
    say(L"  " + c.name + L" " + std::wstring(how) + L": " + describe_code(hr));
    say(L"    Advice: " + creation_advice(all.process, c, hr, by_prog_id));
}

}  // namespace

bool report(const findings& all, std::wstring_view own_version) {
    say(L"tavlayer-check " + std::wstring(own_version));
    say(L"This program: " + describe(all.process));
    if (all.process.elevated.value_or(false))
        say(L"  An elevated program ignores classes registered for the user alone.");
    say(L"");
    for (const control_findings& c : all.controls) {
        control_section(all, c);
        say(L"");
    }
    type_library_section(all);
    say(L"");
    sdk_section(all);
    say(L"");
    say(L"Creating the controls:");
    for (const control_findings& c : all.controls) {
        creation_line(all, c, L"by class identifier", c.creation.by_class_id, false);
        creation_line(all, c, L"by ProgID " + c.prog_id, c.creation.by_prog_id, true);
    }
    say(L"");
    std::wstring problems;
    for (const control_findings& c : all.controls) {
        if (control_created(c)) continue;
        problems += problems.empty() ? L"" : L"; ";
        problems += c.name + L" cannot be created";
    }
    const std::wstring own_bits(describe(all.process.bits));
    if (!sdk_registered(all)) {
        problems += problems.empty() ? L"" : L"; ";
        problems += L"the fingerprint SDK is not registered for " + own_bits + L" programs";
    }
    if (problems.empty()) {
        say(L"Result: a " + own_bits +
            L" host can create both controls, and the fingerprint SDK is registered for it.");
        return true;
    }
    say(L"Result: " + problems + L".");
    return false;
}

}  // namespace tav::check
