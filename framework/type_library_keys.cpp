#include "framework/type_library_keys.h"

#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/decimal_text.h"
#include "framework/error.h"
#include "framework/guid_text.h"
#include "framework/registry_key.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tav {
namespace {

constexpr bool win64 = sizeof(void*) == 8;
// The system's proxies for oleautomation (and dual) interfaces and for dispinterfaces.
constexpr std::wstring_view automation_proxy = L"{00020424-0000-0000-C000-000000000046}";
constexpr std::wstring_view dispatch_proxy = L"{00020420-0000-0000-C000-000000000046}";

// A call into the system through propagate; a failure is thrown.
template <class Call>
void check(Call&& call) {
    const HRESULT hr = propagate(call);
    if (FAILED(hr)) throw hresult_error{hr};
}

std::wstring hex(unsigned long n) {
    wchar_t text[16];
    wsprintfW(text, L"%lx", n);
    return text;
}

class library_attributes {
public:
    explicit library_attributes(ITypeLib* library) : library_(library) {
        check([&] { return library->GetLibAttr(&attributes_); });
    }
    library_attributes(const library_attributes&) = delete;
    library_attributes& operator=(const library_attributes&) = delete;
    ~library_attributes() { library_->ReleaseTLibAttr(attributes_); }
    const TLIBATTR& operator*() const noexcept { return *attributes_; }
    const TLIBATTR* operator->() const noexcept { return attributes_; }

private:
    ITypeLib* library_;
    TLIBATTR* attributes_ = nullptr;
};

class type_attributes {
public:
    explicit type_attributes(ITypeInfo* info) : info_(info) { check([&] { return info->GetTypeAttr(&attributes_); }); }
    type_attributes(const type_attributes&) = delete;
    type_attributes& operator=(const type_attributes&) = delete;
    ~type_attributes() { info_->ReleaseTypeAttr(attributes_); }
    const TYPEATTR* operator->() const noexcept { return attributes_; }

private:
    ITypeInfo* info_;
    TYPEATTR* attributes_ = nullptr;
};

std::wstring_view syskind_name(SYSKIND kind) {
    switch (kind) {
    case SYS_WIN16: return L"win16";
    case SYS_WIN32: return L"win32";
    case SYS_WIN64: return L"win64";
    default: throw hresult_error{raise(TYPE_E_INVALIDSTATE, L"The type library is for an unknown system")};
    }
}

// <lcid>\<system>: the library's entry under its version key.
std::wstring entry_key(const TLIBATTR& attributes, std::wstring_view system) {
    return hex(attributes.lcid) + L"\\" + std::wstring(system);
}
std::wstring_view other_system(SYSKIND kind) { return kind == SYS_WIN64 ? L"win32" : L"win64"; }

// The views an interface key goes into: this process's, and the other
// architecture's where there is one, as RegisterTypeLib does.
std::vector<REGSAM> interface_views() {
    std::vector<REGSAM> views{0};
    BOOL wow64 = FALSE;
    if (win64)
        views.push_back(KEY_WOW64_32KEY);
    else if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64)
        views.push_back(KEY_WOW64_64KEY);
    return views;
}

struct automation_interface {
    GUID iid;
    std::wstring name;
    std::wstring_view proxy;
};

// Dispinterfaces (dual interfaces among them) and oleautomation interfaces:
// the ones RegisterTypeLib gives an Interface key.
std::vector<automation_interface> automation_interfaces(ITypeLib* library) {
    std::vector<automation_interface> found;
    const UINT count = library->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind{};
        check([&] { return library->GetTypeInfoType(i, &kind); });
        if (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH) continue;
        com_ptr<ITypeInfo> info;
        check([&] { return library->GetTypeInfo(i, info.put()); });
        const type_attributes attributes(info.get());
        const WORD flags = attributes->wTypeFlags;
        if (kind == TKIND_INTERFACE && !(flags & TYPEFLAG_FOLEAUTOMATION)) continue;
        unique_bstr name;
        check([&] { return library->GetDocumentation(static_cast<INT>(i), name.put(), nullptr, nullptr, nullptr); });
        const bool vtable = kind == TKIND_INTERFACE || (flags & TYPEFLAG_FDUAL);
        found.push_back({attributes->guid, std::wstring(name.view()), vtable ? automation_proxy : dispatch_proxy});
    }
    return found;
}

std::wstring interface_key(const GUID& iid) { return L"Interface\\" + text_of(iid); }

// RegisterTypeLib's help folder when it is given none: the library file's folder.
std::wstring folder_of(const std::wstring& path) {
    const size_t last = path.find_last_of(L'\\');
    return last == std::wstring::npos ? path : path.substr(0, last);
}

// TypeLib\{libid}\<major>.<minor>, the numbers in hexadecimal.
std::wstring type_library_version_key(const GUID& library, WORD major, WORD minor) {
    return L"TypeLib\\" + text_of(library) + L"\\" + hex(major) + L"." + hex(minor);
}

}  // namespace

type_library_rows type_library_entries(ITypeLib* library, std::wstring_view path,
                                       std::optional<std::wstring_view> help_folder) {
    const library_attributes attributes(library);
    const std::wstring version =
        type_library_version_key(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum);
    type_library_rows rows;
    // The version key is named by the library's doc string, else by its name.
    unique_bstr name, doc;
    check([&] { return library->GetDocumentation(-1, name.put(), doc.put(), nullptr, nullptr); });
    if (const unique_bstr& title = doc.get() ? doc : name; title.get())
        rows.library.push_back({version, L"", std::wstring(title.view())});
    rows.library.push_back(
        {version + L"\\" + entry_key(*attributes, syskind_name(attributes->syskind)), L"", std::wstring(path)});
    rows.library.push_back({version + L"\\FLAGS", L"", decimal_text(attributes->wLibFlags)});
    if (help_folder) rows.library.push_back({version + L"\\HELPDIR", L"", std::wstring(*help_folder)});

    const std::wstring library_id = text_of(attributes->guid);
    const std::wstring library_version = hex(attributes->wMajorVerNum) + L"." + hex(attributes->wMinorVerNum);
    for (const automation_interface& i : automation_interfaces(library)) {
        const std::wstring key = interface_key(i.iid);
        rows.interfaces.push_back({key, L"", i.name});
        rows.interfaces.push_back({key + L"\\ProxyStubClsid", L"", std::wstring(i.proxy)});
        rows.interfaces.push_back({key + L"\\ProxyStubClsid32", L"", std::wstring(i.proxy)});
        rows.interfaces.push_back({key + L"\\TypeLib", L"", library_id});
        rows.interfaces.push_back({key + L"\\TypeLib", L"Version", library_version});
    }
    return rows;
}

void write_type_library_keys(HKEY classes, ITypeLib* library, const std::wstring& path) {
    const library_attributes attributes(library);
    // Only a version key made now gets the help folder: an existing one keeps its own.
    const bool new_version = !registry_key::open(
        classes, type_library_version_key(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum));
    const std::wstring folder = folder_of(path);
    const type_library_rows rows =
        type_library_entries(library, path, new_version ? std::optional<std::wstring_view>(folder) : std::nullopt);
    for (const registry_entry& entry : rows.library) registry_key::create(classes, entry.key).set(entry.name, *entry.value);
    for (const REGSAM view : interface_views())
        for (const registry_entry& entry : rows.interfaces)
            registry_key::create(classes, entry.key, view).set(entry.name, *entry.value);
}

void remove_type_library_keys(HKEY classes, ITypeLib* library) {
    const library_attributes attributes(library);
    const std::wstring version =
        type_library_version_key(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum);
    const std::wstring own = version + L"\\" + entry_key(*attributes, syskind_name(attributes->syskind));
    const std::wstring other = version + L"\\" + entry_key(*attributes, other_system(attributes->syskind));
    if (!registry_key::open(classes, own)) return;  // not registered
    registry_key::delete_tree(classes, own);
    if (registry_key::open(classes, other)) return;

    for (const REGSAM view : interface_views()) {
        for (const automation_interface& i : automation_interfaces(library))
            registry_key::delete_tree(classes, interface_key(i.iid), view);
        registry_key::delete_if_empty(classes, L"Interface", view);
    }
    registry_key::delete_if_empty(classes, version + L"\\" + hex(attributes->lcid));
    // The version key goes when nothing but its flags and help folder is left.
    std::vector<std::wstring> rest;
    if (const registry_key key = registry_key::open(classes, version)) rest = key.subkey_names();
    if (std::ranges::all_of(rest, [](const std::wstring& name) {
            return CompareStringOrdinal(name.c_str(), -1, L"FLAGS", -1, TRUE) == CSTR_EQUAL ||
                   CompareStringOrdinal(name.c_str(), -1, L"HELPDIR", -1, TRUE) == CSTR_EQUAL;
        }))
        registry_key::delete_tree(classes, version);
    registry_key::delete_if_empty(classes, L"TypeLib\\" + text_of(attributes->guid));
    registry_key::delete_if_empty(classes, L"TypeLib");
}

}  // namespace tav
