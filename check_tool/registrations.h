#pragma once
// What the registry says about one class, one ProgID and one type library,
// place by place.
#include <windows.h>

#include "check_tool/file_facts.h"
#include "check_tool/places.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav::check {

// A registration found in one place and the file it names.
struct found_file {
    check::place place;
    file_facts file;
};

// The in-process server each place registers for clsid (CLSID\{...}\InprocServer32).
std::vector<found_file> class_servers(const CLSID& clsid, const std::vector<place>& places);

// The class identifier each place's ProgID key names (<ProgID>\CLSID), as text.
struct found_class {
    check::place place;
    std::wstring clsid;
};
std::vector<found_class> prog_id_classes(std::wstring_view prog_id, const std::vector<place>& places);

// TypeLib\{libid}\<major>.<minor>\0\win32 and \win64: the file each names.
// The key is one for both registry views; the system kind tells the bitness.
struct found_type_library {
    check::scope scope;
    check::bits bits;  // win32 or win64
    file_facts file;
};
std::vector<found_type_library> type_library_files(const GUID& libid, WORD major, WORD minor, bool windows_64bit);

}  // namespace tav::check
