// Writes what a type library holds, read through ITypeLib and ITypeInfo, as
// the text the .NET check compares the interop assemblies with (the
// checker's reading of the assemblies is written in the same words):
//   library <name> {<libid>} <major>.<minor>
//   interface|dispinterface <name> {<iid>} <dual|dispatch> flags 0x<typeflags>
//     function <index> <name> slot <vtable slot|-> id 0x<memid> <func|propget|propput|propputref>
//       returns <type> (<[flags] type name>, ...)
//   coclass <name> {<clsid>} flags 0x<typeflags>
//     implements <interface> <default[,source]>
// Types sorted by name. A dual interface's functions come from its vtable
// view (HRESULT results and retval parameters), its flags from the view
// GetTypeInfo hands out; unnamed parameters have an empty name.
//   typelib_dump <file with a type library> <out.txt>
#include "framework/com_ptr.h"

#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using tav::com_ptr;

struct failure {
    std::string step;
    HRESULT hr;
};

void check(HRESULT hr, const char* step) {
    if (FAILED(hr)) throw failure{step, hr};
}

std::string narrow(const wchar_t* s, UINT n) { return std::string(s, s + n); }
std::string narrow(BSTR s) { return s ? narrow(s, SysStringLen(s)) : std::string(); }

std::string guid_text(const GUID& g) {
    wchar_t text[39];
    StringFromGUID2(g, text, 39);
    return narrow(text, 38);
}

std::string hex(unsigned long v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*lX", digits, v);
    return b;
}

struct owned_names {
    BSTR names[64] = {};
    UINT count = 0;
    ~owned_names() {
        for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
    }
};

class attributes {
public:
    explicit attributes(ITypeInfo* info) : info_(info) { check(info->GetTypeAttr(&attr_), "GetTypeAttr"); }
    ~attributes() { info_->ReleaseTypeAttr(attr_); }
    attributes(const attributes&) = delete;
    attributes& operator=(const attributes&) = delete;
    const TYPEATTR* operator->() const { return attr_; }

private:
    ITypeInfo* info_;
    TYPEATTR* attr_ = nullptr;
};

class function {
public:
    function(ITypeInfo* info, UINT index) : info_(info) { check(info->GetFuncDesc(index, &desc_), "GetFuncDesc"); }
    ~function() { info_->ReleaseFuncDesc(desc_); }
    function(const function&) = delete;
    function& operator=(const function&) = delete;
    const FUNCDESC* operator->() const { return desc_; }

private:
    ITypeInfo* info_;
    FUNCDESC* desc_ = nullptr;
};

std::string type_text(const TYPEDESC& t) {
    switch (t.vt) {
        case VT_PTR: return type_text(*t.lptdesc) + "*";
        case VT_I2: return "I2";
        case VT_I4: return "I4";
        case VT_R8: return "R8";
        case VT_BSTR: return "BSTR";
        case VT_BOOL: return "BOOL";
        case VT_VARIANT: return "VARIANT";
        case VT_HRESULT: return "HRESULT";
        case VT_VOID: return "VOID";
        case VT_DISPATCH: return "DISPATCH";
        case VT_UNKNOWN: return "UNKNOWN";
    }
    return "VT" + std::to_string(t.vt);
}

std::string parameter_flags(USHORT f) {
    std::string s;
    auto add = [&s](const char* name) { s += s.empty() ? name : std::string(",") + name; };
    if (f & PARAMFLAG_FIN) add("in");
    if (f & PARAMFLAG_FOUT) add("out");
    if (f & PARAMFLAG_FLCID) add("lcid");
    if (f & PARAMFLAG_FRETVAL) add("retval");
    if (f & PARAMFLAG_FOPT) add("opt");
    if (f & PARAMFLAG_FHASDEFAULT) add("hasdefault");
    return "[" + s + "]";
}

std::string invoke_text(INVOKEKIND k) {
    switch (k) {
        case INVOKE_FUNC: return "func";
        case INVOKE_PROPERTYGET: return "propget";
        case INVOKE_PROPERTYPUT: return "propput";
        case INVOKE_PROPERTYPUTREF: return "propputref";
    }
    return "invoke" + std::to_string(k);
}

std::string type_name(ITypeInfo* info) {
    BSTR name = nullptr;
    check(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), "GetDocumentation");
    std::string s = narrow(name);
    SysFreeString(name);
    return s;
}

void write_functions(std::string& out, ITypeInfo* info, bool vtable) {
    const attributes attr(info);
    for (UINT i = 0; i < attr->cFuncs; ++i) {
        const function f(info, i);
        owned_names names;
        check(info->GetNames(f->memid, names.names, 64, &names.count), "GetNames");
        const std::string slot = vtable ? std::to_string(f->oVft / static_cast<int>(sizeof(void*))) : "-";
        out += "  function " + std::to_string(i) + " " + (names.count ? narrow(names.names[0]) : "") + " slot " +
               slot + " id " + hex(static_cast<unsigned long>(f->memid), 8) + " " + invoke_text(f->invkind) + "\n";
        out += "    returns " + type_text(f->elemdescFunc.tdesc) + " (";
        for (SHORT p = 0; p < f->cParams; ++p) {
            const ELEMDESC& e = f->lprgelemdescParam[p];
            const UINT name_index = static_cast<UINT>(p) + 1;
            out += (p ? ", " : "") + parameter_flags(e.paramdesc.wParamFlags) + " " + type_text(e.tdesc) + " " +
                   (name_index < names.count ? narrow(names.names[name_index]) : "");
        }
        out += ")\n";
    }
}

std::string implemented_flags(INT f) {
    std::string s;
    if (f & IMPLTYPEFLAG_FDEFAULT) s += "default";
    if (f & IMPLTYPEFLAG_FSOURCE) s += s.empty() ? "source" : ",source";
    if (f & IMPLTYPEFLAG_FRESTRICTED) s += s.empty() ? "restricted" : ",restricted";
    return s.empty() ? "none" : s;
}

std::string type_block(ITypeInfo* info) {
    const attributes attr(info);
    const std::string name = type_name(info);
    const std::string flags = hex(attr->wTypeFlags, 4);
    std::string out;
    if (attr->typekind == TKIND_COCLASS) {
        out += "coclass " + name + " " + guid_text(attr->guid) + " flags " + flags + "\n";
        for (UINT i = 0; i < attr->cImplTypes; ++i) {
            HREFTYPE ref = 0;
            INT implemented = 0;
            com_ptr<ITypeInfo> interface_info;
            check(info->GetRefTypeOfImplType(i, &ref), "GetRefTypeOfImplType");
            check(info->GetRefTypeInfo(ref, interface_info.put()), "GetRefTypeInfo");
            check(info->GetImplTypeFlags(i, &implemented), "GetImplTypeFlags");
            out += "  implements " + type_name(interface_info.get()) + " " + implemented_flags(implemented) + "\n";
        }
        return out;
    }
    const bool dual = (attr->wTypeFlags & TYPEFLAG_FDUAL) != 0;
    if (attr->typekind == TKIND_DISPATCH && dual) {
        out += "interface " + name + " " + guid_text(attr->guid) + " dual flags " + flags + "\n";
        HREFTYPE ref = 0;
        com_ptr<ITypeInfo> vtable_view;
        check(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), "GetRefTypeOfImplType(-1)");
        check(info->GetRefTypeInfo(ref, vtable_view.put()), "GetRefTypeInfo(vtable)");
        write_functions(out, vtable_view.get(), true);
    } else if (attr->typekind == TKIND_DISPATCH) {
        out += "dispinterface " + name + " " + guid_text(attr->guid) + " dispatch flags " + flags + "\n";
        write_functions(out, info, false);
    } else {
        out += "interface " + name + " " + guid_text(attr->guid) + " vtable flags " + flags + "\n";
        write_functions(out, info, true);
    }
    return out;
}

std::string dump(ITypeLib* library) {
    TLIBATTR* attr = nullptr;
    check(library->GetLibAttr(&attr), "GetLibAttr");
    BSTR name = nullptr;
    check(library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), "GetDocumentation(library)");
    std::string out = "library " + narrow(name) + " " + guid_text(attr->guid) + " " +
                      std::to_string(attr->wMajorVerNum) + "." + std::to_string(attr->wMinorVerNum) + "\n";
    SysFreeString(name);
    library->ReleaseTLibAttr(attr);
    std::map<std::string, std::string> blocks;
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        com_ptr<ITypeInfo> info;
        check(library->GetTypeInfo(i, info.put()), "GetTypeInfo");
        blocks[type_name(info.get())] = type_block(info.get());
    }
    for (const auto& [type, text] : blocks) out += text;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: typelib_dump <file with a type library> <out.txt>\n");
        return 2;
    }
    if (FAILED(CoInitialize(nullptr))) return 1;
    int status = 0;
    try {
        const std::string path = argv[1];
        com_ptr<ITypeLib> library;
        check(LoadTypeLibEx(std::wstring(path.begin(), path.end()).c_str(), REGKIND_NONE, library.put()),
              "LoadTypeLibEx");
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << dump(library.get());
        if (!out.flush()) throw failure{"writing the text", E_FAIL};
    } catch (const failure& f) {
        std::fprintf(stderr, "typelib_dump: %s failed: 0x%08lX\n", f.step.c_str(), static_cast<unsigned long>(f.hr));
        status = 1;
    }
    CoUninitialize();
    return status;
}
