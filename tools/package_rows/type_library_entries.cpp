#include "tools/package_rows/type_library_entries.h"

#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/error.h"

#include <cwchar>
#include <string>

namespace tav::tools {
namespace {

// The proxy of automation interfaces, and the one of dispatch-only ones.
constexpr std::wstring_view automation_proxy = L"{00020424-0000-0000-C000-000000000046}";
constexpr std::wstring_view dispatch_proxy = L"{00020420-0000-0000-C000-000000000046}";

std::wstring text_of(const GUID& guid) {
    wchar_t text[39];
    StringFromGUID2(guid, text, 39);
    return text;
}

// Versions and locales are written in hexadecimal.
std::wstring hex_version(WORD major, WORD minor) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%x.%x", major, minor);
    return text;
}

std::wstring_view syskind_name(SYSKIND kind) {
    switch (kind) {
    case SYS_WIN16: return L"win16";
    case SYS_WIN32: return L"win32";
    case SYS_WIN64: return L"win64";
    default: throw hresult_error{raise(E_INVALIDARG, L"the type library names no Windows platform")};
    }
}

struct library_attributes {
    explicit library_attributes(ITypeLib& library) : library_(library) { throw_if_failed(library.GetLibAttr(&attributes_)); }
    ~library_attributes() { library_.ReleaseTLibAttr(attributes_); }
    library_attributes(const library_attributes&) = delete;
    library_attributes& operator=(const library_attributes&) = delete;
    const TLIBATTR* operator->() const noexcept { return attributes_; }

private:
    ITypeLib& library_;
    TLIBATTR* attributes_ = nullptr;
};

struct type_attributes {
    explicit type_attributes(ITypeInfo& info) : info_(info) { throw_if_failed(info.GetTypeAttr(&attributes_)); }
    ~type_attributes() { info_.ReleaseTypeAttr(attributes_); }
    type_attributes(const type_attributes&) = delete;
    type_attributes& operator=(const type_attributes&) = delete;
    const TYPEATTR* operator->() const noexcept { return attributes_; }

private:
    ITypeInfo& info_;
    TYPEATTR* attributes_ = nullptr;
};

void add_interface(std::vector<registry_entry>& entries, const TLIBATTR& library, const TYPEATTR& type,
                   const std::wstring& name) {
    const bool automation = type.typekind == TKIND_INTERFACE || (type.wTypeFlags & TYPEFLAG_FDUAL);
    const std::wstring proxy(automation ? automation_proxy : dispatch_proxy);
    const std::wstring key = L"Interface\\" + text_of(type.guid);
    entries.push_back({key, L"", name});
    entries.push_back({key + L"\\ProxyStubClsid", L"", proxy});
    entries.push_back({key + L"\\ProxyStubClsid32", L"", proxy});
    entries.push_back({key + L"\\TypeLib", L"", text_of(library.guid)});
    entries.push_back({key + L"\\TypeLib", L"Version", hex_version(library.wMajorVerNum, library.wMinorVerNum)});
}

}  // namespace

std::vector<registry_entry> type_library_entries(ITypeLib& library, std::wstring_view path,
                                                 std::wstring_view help_folder) {
    const library_attributes attributes(library);
    std::vector<registry_entry> entries;

    const std::wstring key =
        L"TypeLib\\" + text_of(attributes->guid) + L"\\" + hex_version(attributes->wMajorVerNum, attributes->wMinorVerNum);
    unique_bstr name, doc;
    throw_if_failed(library.GetDocumentation(-1, name.put(), doc.put(), nullptr, nullptr));
    // The documentation string names the library where it has one.
    const BSTR title = doc.get() ? doc.get() : name.get();
    if (title) entries.push_back({key, L"", std::wstring(title, SysStringLen(title))});
    wchar_t locale[16];
    std::swprintf(locale, 16, L"%lx", static_cast<unsigned long>(attributes->lcid));
    entries.push_back({key + L"\\" + locale + L"\\" + std::wstring(syskind_name(attributes->syskind)), L"",
                       std::wstring(path)});
    entries.push_back({key + L"\\FLAGS", L"", std::to_wstring(attributes->wLibFlags)});
    entries.push_back({key + L"\\HELPDIR", L"", std::wstring(help_folder)});

    const UINT count = library.GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind{};
        throw_if_failed(library.GetTypeInfoType(i, &kind));
        if (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH) continue;
        com_ptr<ITypeInfo> info;
        throw_if_failed(library.GetTypeInfo(i, info.put()));
        const type_attributes type(*info.get());
        if (kind == TKIND_INTERFACE && !(type->wTypeFlags & TYPEFLAG_FOLEAUTOMATION)) continue;
        unique_bstr type_name;
        throw_if_failed(library.GetDocumentation(static_cast<INT>(i), type_name.put(), nullptr, nullptr, nullptr));
        add_interface(entries, *attributes.operator->(), *type.operator->(),
                      std::wstring(type_name.get(), type_name.length()));
    }
    return entries;
}

}  // namespace tav::tools
