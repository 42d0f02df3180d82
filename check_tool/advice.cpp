#include "check_tool/advice.h"

#include "check_tool/sdk_classes.h"

#include <algorithm>

namespace tav::check {
namespace {

std::wstring bits_text(bits b) { return std::wstring(describe(b)); }
bits other(bits b) { return b == bits::b32 ? bits::b64 : bits::b32; }

// The regsvr32 that registers a DLL of the process's bitness.
std::wstring regsvr32_for(const process_facts& process) {
    if (process.bits == bits::b32 && process.windows_64bit) return L"%SystemRoot%\\SysWOW64\\regsvr32.exe";
    return L"%SystemRoot%\\System32\\regsvr32.exe";
}

std::wstring register_tavlayer(const process_facts& process) {
    const std::wstring own_bits = bits_text(process.bits);
    return L"install the tavlayer package for " + own_bits + L" hosts, or run " + regsvr32_for(process) + L" on the " +
           own_bits + L" tavlayer.ocx as administrator.";
}

const found_file* missing_file(const std::vector<found_file>& read) {
    const auto it = std::find_if(read.begin(), read.end(), [](const found_file& f) { return !f.file.exists; });
    return it == read.end() ? nullptr : &*it;
}

bool has_scope(const std::vector<found_file>& servers, scope s) {
    return std::any_of(servers.begin(), servers.end(), [s](const found_file& f) { return f.place.scope == s; });
}

// Why COM finds no class for this process, from where the class is registered.
std::wstring not_registered(const process_facts& process, const std::vector<found_file>& servers,
                            std::wstring_view what, std::wstring_view register_it) {
    const auto own = of_own_bits(process, servers);
    const std::wstring own_bits = bits_text(process.bits);
    if (has_scope(own, scope::user) && !has_scope(own, scope::machine) && process.elevated.value_or(false))
        return std::wstring(what) +
               L" is registered for this user alone, which an elevated program ignores: register it for the machine, "
               L"or run the host without elevation.";
    if (own.empty() && !of_other_bits(process, servers).empty())
        return std::wstring(what) + L" is registered for " + bits_text(other(process.bits)) +
               L" programs only, and this is a " + own_bits + L" program: " + std::wstring(register_it);
    if (!own.empty())
        return std::wstring(what) + L" is registered, but COM does not use the registration: register it again.";
    return std::wstring(what) + L" is not registered for " + own_bits + L" programs: " + std::wstring(register_it);
}

}  // namespace

std::wstring creation_advice(const process_facts& process, const control_findings& control, HRESULT hr,
                             bool by_prog_id) {
    const found_file* registration = used(process, control.servers);
    if (SUCCEEDED(hr)) {
        if (registration && registration->place.scope == scope::user &&
            !has_scope(of_own_bits(process, control.servers), scope::machine))
            return L"It can be created, from the registration for this user alone: an elevated host would not find it.";
        return L"It can be created.";
    }
    const std::wstring own_bits = bits_text(process.bits);
    if (registration && !registration->file.exists)
        return L"The registered file " + registration->file.named +
               L" is missing (moved or deleted after registration): register tavlayer.ocx where it is now with " +
               regsvr32_for(process) + L", or repair the package.";
    // Whatever code the loader gives for it (Windows and Wine differ).
    const int own_module_bits = process.bits == bits::b64 ? 64 : 32;
    if (registration && registration->file.module_bits && registration->file.module_bits != own_module_bits)
        return L"The file registered for " + own_bits + L" programs, " + registration->file.named + L", is not a " +
               own_bits + L" module: register each build of tavlayer.ocx with the regsvr32 of its own bitness.";
    switch (hr) {
        case REGDB_E_CLASSNOTREG:
            return not_registered(process, control.servers, L"tavlayer", register_tavlayer(process));
        case CO_E_CLASSSTRING:
            if (by_prog_id && SUCCEEDED(control.creation.by_class_id))
                return L"The class is registered but its ProgID " + control.prog_id +
                       L" is not: register tavlayer.ocx again, so that hosts that create by name find it.";
            return not_registered(process, control.servers, L"tavlayer", register_tavlayer(process));
        case HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT):
            return L"The file registered for " + own_bits + L" programs is not a " + own_bits +
                   L" module: register the " + own_bits + L" tavlayer.ocx with " + regsvr32_for(process) + L".";
        case HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND):
        case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
        case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
        case CO_E_DLLNOTFOUND:
            return L"The registered file, or a DLL it needs, cannot be loaded: reinstall tavlayer.";
        case E_ACCESSDENIED:
            return L"Access is denied to the registered file or its registry keys: check the permissions of the file "
                   L"and its folder for the user the host runs as.";
        case CLASS_E_CLASSNOTAVAILABLE:
            return L"The registered file does not serve this class: another file is registered in tavlayer's place; "
                   L"register tavlayer.ocx again.";
        case CO_E_ERRORINDLL:
            return L"The registered file is not a valid DLL: reinstall tavlayer.";
        default:
            return L"An unexpected failure: register tavlayer.ocx again, and if the code stays, report it with this "
                   L"output.";
    }
}

std::wstring sdk_advice(const findings& all) {
    const process_facts& process = all.process;
    const std::wstring own_bits = bits_text(process.bits);
    std::vector<found_file> read, every;  // the registrations COM uses; all there are
    for (const sdk_class_findings& c : all.sdk) {
        if (const found_file* f = used(process, c.servers)) read.push_back(*f);
        for (const found_file& f : c.servers) every.push_back(f);
    }
    if (sdk_registered(all)) {
        const auto virtual_reader = [](const found_file& f) { return is_virtual_reader(f.file); };
        if (std::all_of(read.begin(), read.end(), virtual_reader))
            return L"Registered, by the virtual reader (tavsim.dll): the controls play its scripted samples; no real "
                   L"reader is used.";
        if (std::none_of(read.begin(), read.end(), virtual_reader)) return L"Registered.";
        return L"Registered, but partly by the virtual reader (tavsim.dll) and partly by another file: unregister one "
               L"of them (regsvr32 /u).";
    }
    if (const found_file* missing = missing_file(read))
        return L"The SDK's file " + missing->file.named + L" is missing: reinstall the fingerprint SDK.";
    std::wstring unusable;
    for (const sdk_class_findings& c : all.sdk) {
        if (usable(process, c.servers)) continue;
        unusable += unusable.empty() ? L"" : L", ";
        unusable += c.name;
    }
    if (!unusable.empty() && !read.empty())
        return L"Only some of the SDK's classes are registered for " + own_bits + L" programs (not " + unusable +
               L"): reinstall the fingerprint SDK.";
    const std::wstring register_it = L"install the fingerprint SDK's " + own_bits +
                                     L" runtime; to work without a reader, register the " + own_bits +
                                     L" virtual reader (" + regsvr32_for(process) +
                                     L" tavsim.dll). Until then the controls are created but Create fails.";
    return not_registered(process, every, L"The fingerprint SDK", register_it);
}

}  // namespace tav::check
