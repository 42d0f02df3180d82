#include "check_tool/registrations.h"

#include "framework/guid_text.h"

namespace tav::check {

std::vector<found_file> class_servers(const CLSID& clsid, const std::vector<place>& places) {
    std::vector<found_file> found;
    const std::wstring key = L"CLSID\\" + text_of(clsid) + L"\\InprocServer32";
    for (const place& p : places) {
        const registry_key server = open_classes(p, key);
        if (!server) continue;
        found.push_back({p, inspect_file(text_value(server).value_or(L""))});
    }
    return found;
}

std::vector<found_class> prog_id_classes(std::wstring_view prog_id, const std::vector<place>& places) {
    std::vector<found_class> found;
    const std::wstring key = std::wstring(prog_id) + L"\\CLSID";
    for (const place& p : places) {
        const registry_key clsid = open_classes(p, key);
        if (!clsid) continue;
        found.push_back({p, text_value(clsid).value_or(L"")});
    }
    return found;
}

std::vector<found_type_library> type_library_files(const GUID& libid, WORD major, WORD minor, bool windows_64bit) {
    wchar_t version[32];
    wsprintfW(version, L"\\%x.%x\\0\\", major, minor);
    const std::wstring key = L"TypeLib\\" + text_of(libid) + version;
    std::vector<found_type_library> found;
    for (scope s : {scope::machine, scope::user}) {
        for (bits b : {bits::b32, bits::b64}) {
            if (b == bits::b64 && !windows_64bit) continue;
            // Windows shares the TypeLib key between the views, Wine keeps one
            // per view: each system kind is read in the view of its bitness.
            const registry_key entry = open_classes({s, b}, key + (b == bits::b32 ? L"win32" : L"win64"));
            if (!entry) continue;
            found.push_back({s, b, inspect_file(text_value(entry).value_or(L""))});
        }
    }
    return found;
}

}  // namespace tav::check
