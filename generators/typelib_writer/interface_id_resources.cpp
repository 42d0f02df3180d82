#include "generators/typelib_writer/interface_id_resources.h"

#include <cstdio>
#include <cwctype>

namespace tav::generators {
namespace {

namespace td = type_description;

std::string upper(std::wstring_view s) {
    std::string r;
    for (wchar_t c : s) r += static_cast<char>(std::towupper(c));
    return r;
}

// The resource compiler's raw data: numbers are 16-bit words unless marked L,
// little-endian, so the identifier's bytes go in as pairs.
std::string resource(const std::string& type, const GUID& g) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "1 %s { 16L, 0x%08lXL, 0x%04X, 0x%04X", type.c_str(),
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3);
    std::string s = buffer;
    for (int i = 0; i < 8; i += 2) {
        std::snprintf(buffer, sizeof buffer, ", 0x%02X%02X", g.Data4[i + 1], g.Data4[i]);
        s += buffer;
    }
    return s + " }\n";
}

}  // namespace

std::string interface_id_resources(const td::library& library) {
    std::string out = "/* Written by the build from the library's type description. */\n";
    for (const td::type& t : library.types) {
        if (t.kind != td::type_kind::coclass) continue;
        out += resource("_IID_" + upper(t.name), library.types[t.default_interface].guid);
        out += resource("_SRCIID_" + upper(t.name), library.types[t.default_source].guid);
    }
    return out;
}

}  // namespace tav::generators
