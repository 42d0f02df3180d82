#include "check_tool/file_facts.h"

#include "framework/decimal_text.h"
#include "framework/unique_handle.h"

#include <vector>

namespace tav::check {
namespace {

std::wstring without_quotes(std::wstring_view text) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
    return std::wstring(text);
}

bool has_folder(std::wstring_view path) { return path.find_first_of(L"\\/:") != std::wstring_view::npos; }

std::optional<std::wstring> searched(const std::wstring& name) {
    const DWORD needed = SearchPathW(nullptr, name.c_str(), nullptr, 0, nullptr, nullptr);
    if (needed == 0) return std::nullopt;
    std::wstring out(needed, L'\0');
    const DWORD written = SearchPathW(nullptr, name.c_str(), nullptr, needed, out.data(), nullptr);
    if (written == 0 || written >= needed) return std::nullopt;
    out.resize(written);
    return out;
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> version_of(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof *fixed)
        return std::nullopt;
    return decimal_text(HIWORD(fixed->dwFileVersionMS)) + L"." + decimal_text(LOWORD(fixed->dwFileVersionMS)) + L"." +
           decimal_text(HIWORD(fixed->dwFileVersionLS)) + L"." + decimal_text(LOWORD(fixed->dwFileVersionLS));
}

// From the PE header's machine field.
int module_bits_of(const std::wstring& path) {
    const unique_file file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    IMAGE_DOS_HEADER dos{};
    DWORD read = 0;
    if (!ReadFile(file.get(), &dos, sizeof dos, &read, nullptr) || read != sizeof dos ||
        dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
        return 0;
    if (SetFilePointer(file.get(), dos.e_lfanew, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
    struct {
        DWORD signature;
        IMAGE_FILE_HEADER header;
    } nt{};
    if (!ReadFile(file.get(), &nt, sizeof nt, &read, nullptr) || read != sizeof nt ||
        nt.signature != IMAGE_NT_SIGNATURE)
        return 0;
    switch (nt.header.Machine) {
        case IMAGE_FILE_MACHINE_I386: return 32;
        case IMAGE_FILE_MACHINE_AMD64: return 64;
        default: return 0;
    }
}

}  // namespace

file_facts inspect_file(std::wstring_view named) {
    file_facts facts;
    facts.named = without_quotes(named);
    if (facts.named.empty()) return facts;
    if (has_folder(facts.named)) {
        if (is_file(facts.named)) facts.found = facts.named;
    } else if (auto path = searched(facts.named)) {
        facts.found = *path;
    }
    facts.exists = !facts.found.empty();
    if (!facts.exists) return facts;
    facts.version = version_of(facts.found);
    facts.module_bits = module_bits_of(facts.found);
    return facts;
}

std::wstring describe(const file_facts& file) {
    std::wstring text = file.named.empty() ? L"(no file named)" : file.named;
    if (!file.exists) return text + L": missing";
    if (file.found != file.named) text += L" (" + file.found + L")";
    text += L": present, ";
    text += file.version ? L"version " + *file.version : L"no version";
    if (file.module_bits) text += L", a " + decimal_text(file.module_bits) + L"-bit module";
    else text += L", no Windows module";
    return text;
}

std::wstring_view file_name_of(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

bool same_name(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace tav::check
