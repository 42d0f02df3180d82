// Build step: the registry rows of an installer package for this
// architecture's tavlayer.ocx, from the registration table the library
// registers itself with and the type library inside the built file, and the
// file's own version for the package's File table.
//   package_rows <tavlayer.ocx> <file id> <folder id> <rows.wxi> <file version.txt>
// file id and folder id are the package's names of the installed file and of
// its folder; the rows refer to them.
#include "framework/com_ptr.h"
#include "framework/error.h"
#include "framework/type_library_keys.h"
#include "library/library_description.h"
#include "generators/package_rows/wix_rows.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct failure {
    std::wstring message;
};

struct com_library {
    com_library() {
        if (FAILED(CoInitialize(nullptr))) throw failure{L"COM does not start"};
    }
    ~com_library() { CoUninitialize(); }
    com_library(const com_library&) = delete;
    com_library& operator=(const com_library&) = delete;
};

std::wstring widen(const char* s) {
    const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
    return out;
}

std::wstring described(HRESULT hr) {
    tav::com_ptr<IErrorInfo> info;
    BSTR text = nullptr;
    if (GetErrorInfo(0, info.put()) == S_OK && info && SUCCEEDED(info->GetDescription(&text)) && text) {
        std::wstring out(text, SysStringLen(text));
        SysFreeString(text);
        return out;
    }
    return tav::system_text(hr);
}

// "7.0.0.14" from the file's version resource.
std::wstring file_version(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
        throw failure{path + L" has no version resource"};
    }
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

std::vector<tav::registry_entry> entries_of(const std::wstring& path, const std::wstring& file_reference,
                                            const std::wstring& folder_reference) {
    tav::com_ptr<ITypeLib> library;
    const HRESULT loaded = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put());
    if (FAILED(loaded)) throw failure{path + L" has no type library: " + described(loaded)};
    std::vector<tav::registry_entry> entries;
    const HRESULT hr = tav::guarded([&] {
        entries = tav::type_library_entries(library.get(), file_reference, folder_reference).all();
        const tav::server_registration& server = tav::library::registration();
        for (const tav::control_class* control : server.controls) {
            for (auto& entry : tav::control_entries(server, *control, file_reference)) entries.push_back(std::move(entry));
        }
        return S_OK;
    });
    if (FAILED(hr)) throw failure{L"the type library of " + path + L" cannot be read: " + described(hr)};
    return entries;
}

void write(const std::wstring& path, const std::string& text) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw failure{L"cannot write " + path};
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: package_rows <tavlayer.ocx> <file id> <folder id> <rows.wxi> <file version.txt>\n");
        return 2;
    }
    const std::wstring library = widen(argv[1]);
    const std::wstring file_id = widen(argv[2]), folder_id = widen(argv[3]);
    try {
        if (GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) throw failure{library + L": no such library file"};
        const com_library com;
        const std::wstring file_reference = L"[#" + file_id + L"]";
        const std::wstring folder_reference = L"[" + folder_id + L"]";
        const std::vector<std::wstring> references = {file_reference, folder_reference};
        const auto entries = entries_of(library, file_reference, folder_reference);
        std::string rows;
        try {
            rows = tav::generators::wix_registry_rows(entries, references, file_id + L"Registry");
        } catch (const tav::generators::row_error& e) {
            throw failure{L"the registration table cannot be turned into package rows: " + e.message};
        }
        write(widen(argv[4]), rows);
        write(widen(argv[5]), narrow(file_version(library)) + "\n");
    } catch (const failure& e) {
        std::fwprintf(stderr, L"package_rows: %ls\n", e.message.c_str());
        return 1;
    }
    return 0;
}
