// Build step: writes the type library of this architecture, the interfaces
// header and the interface-identifier resources, all from one description.
// and the C# sources of the .NET interop assemblies.
//   typelib_writer <tavlayer.tlb> <tavlayer.h> <interface_ids.rc> <interop.cs> <winforms.cs>
#include "generators/typelib_writer/csharp_writer.h"
#include "generators/typelib_writer/header_writer.h"
#include "generators/typelib_writer/interface_id_resources.h"
#include "generators/typelib_writer/type_library_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

struct com_library {
    com_library() {
        const HRESULT hr = CoInitialize(nullptr);
        if (FAILED(hr)) throw tav::generators::write_error{hr, "CoInitialize"};
    }
    ~com_library() { CoUninitialize(); }
    com_library(const com_library&) = delete;
    com_library& operator=(const com_library&) = delete;
};

std::wstring widen(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

// Leaves an unchanged file alone, so that what includes it is not rebuilt.
bool write_if_changed(const char* path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    if (in && old.str() == text) return true;
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: typelib_writer <type library> <header> <resource script> <interop.cs> <winforms.cs>\n");
        return 2;
    }
    const auto& library = tav::type_description::tavlayer;
    const SYSKIND syskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    try {
        const com_library com;
        tav::generators::write_type_library(library, syskind, widen(argv[1]));
    } catch (const tav::generators::write_error& e) {
        std::fprintf(stderr, "typelib_writer: %s failed: 0x%08lx\n", e.step.c_str(), static_cast<unsigned long>(e.hr));
        return 1;
    }
    if (!write_if_changed(argv[2], tav::generators::header_text(library)) ||
        !write_if_changed(argv[3], tav::generators::interface_id_resources(library))) {
        std::fprintf(stderr, "typelib_writer: cannot write %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    try {
        if (!write_if_changed(argv[4], tav::generators::csharp_interop_text(library)) ||
            !write_if_changed(argv[5], tav::generators::csharp_winforms_text(library))) {
            std::fprintf(stderr, "typelib_writer: cannot write %s or %s\n", argv[4], argv[5]);
            return 1;
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "typelib_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
