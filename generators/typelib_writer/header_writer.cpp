#include "generators/typelib_writer/header_writer.h"
#include "generators/typelib_writer/text.h"

#include <cstdio>
#include <string_view>

namespace tav::generators {
namespace {

namespace td = type_description;

// "0x3e56705b, 0x6f07, 0x4ef1, 0x87, 0x1f, ..." as DEFINE_GUID and __CRT_UUID_DECL take it.
std::string guid_arguments(const GUID& g) {
    std::string s = format("0x%08lx, 0x%04x, 0x%04x", static_cast<unsigned long>(g.Data1), g.Data2, g.Data3);
    for (unsigned char b : g.Data4) s += format(", 0x%02x", b);
    return s;
}

std::string guid_prefix(td::type_kind kind) {
    switch (kind) {
        case td::type_kind::dual_interface: return "IID_";
        case td::type_kind::dispinterface: return "DIID_";
        case td::type_kind::coclass: return "CLSID_";
    }
    return {};
}

std::string c_type(const td::parameter& p) {
    std::string t;
    switch (p.type) {
        case VT_I2: t = "SHORT"; break;
        case VT_I4: t = "LONG"; break;
        case VT_R8: t = "DOUBLE"; break;
        case VT_BSTR: t = "BSTR"; break;
        case VT_BOOL: t = "VARIANT_BOOL"; break;
        case VT_VARIANT: t = "VARIANT"; break;
        default: t = "void"; break;
    }
    return p.by_reference ? t + "*" : t;
}

// Unnamed in the type library, but C needs a name.
std::string c_name(const td::parameter& p) {
    if (!p.name.empty()) return narrow(p.name);
    return (p.flags & PARAMFLAG_FRETVAL) ? "pRet" : "value";
}

std::string method_name(const td::member& m) {
    switch (m.invoke) {
        case INVOKE_PROPERTYGET: return "get_" + narrow(m.name);
        case INVOKE_PROPERTYPUT: return "put_" + narrow(m.name);
        case INVOKE_PROPERTYPUTREF: return "putref_" + narrow(m.name);
        default: return narrow(m.name);
    }
}

std::string parameter_list(const td::member& m, const std::string& self) {
    std::string s = self.empty() ? "" : self + "* This";
    for (const td::parameter& p : m.parameters) {
        if (!s.empty()) s += ", ";
        s += c_type(p) + " " + c_name(p);
    }
    return s;
}

void write_identifiers(std::string& out, const td::library& library) {
    out +=
        "/* Identifiers. C++ (17 and later) shares one definition among all\n"
        "   translation units; C defines them where <initguid.h> comes first. */\n"
        "#ifdef __cplusplus\n"
        "#define TAVLAYER_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \\\n"
        "    inline const GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}\n"
        "#else\n"
        "#define TAVLAYER_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \\\n"
        "    DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)\n"
        "#endif\n\n";
    auto define = [&out](const std::string& name, const GUID& guid) {
        out += "TAVLAYER_GUID(";
        out += name;
        out += ", ";
        out += guid_arguments(guid);
        out += ");\n";
    };
    define("LIBID_" + narrow(library.name), library.guid);
    for (const td::type& t : library.types) define(guid_prefix(t.kind) + narrow(t.name), t.guid);
    out += "\n";
}

void write_dispids(std::string& out, const td::library& library) {
    out += "/* Dispatch identifiers. */\nenum {\n";
    for (const td::type& t : library.types)
        for (const td::member& m : t.members)
            out += "    DISPID_" + narrow(t.name) + "_" + narrow(m.name) +
                   format(" = 0x%08lx,\n", static_cast<unsigned long>(m.dispid));
    out += "};\n\n";
}

void write_uuid_declaration(std::string& out, const td::type& t) {
    out += "#ifdef __CRT_UUID_DECL\n__CRT_UUID_DECL(" + narrow(t.name) + ", " + guid_arguments(t.guid) + ")\n#endif\n";
}

void write_cpp_interface(std::string& out, const td::type& t) {
    const std::string name = narrow(t.name);
    out += "MIDL_INTERFACE(\"" + guid_string(t.guid) + "\")\n" + name + " : public IDispatch {\n";
    if (t.kind == td::type_kind::dual_interface)
        for (const td::member& m : t.members)
            out += "    virtual HRESULT STDMETHODCALLTYPE " + method_name(m) + "(" + parameter_list(m, "") +
                   ") = 0;\n";
    out += "};\n";
    write_uuid_declaration(out, t);
    out += "\n";
}

void write_c_interface(std::string& out, const td::type& t) {
    const std::string name = narrow(t.name);
    const std::string slot = "    HRESULT (STDMETHODCALLTYPE* ";
    out += "typedef struct " + name + "Vtbl {\n    BEGIN_INTERFACE\n";
    out += slot + "QueryInterface)(" + name + "* This, REFIID riid, void** ppvObject);\n";
    out += "    ULONG (STDMETHODCALLTYPE* AddRef)(" + name + "* This);\n";
    out += "    ULONG (STDMETHODCALLTYPE* Release)(" + name + "* This);\n";
    out += slot + "GetTypeInfoCount)(" + name + "* This, UINT* pctinfo);\n";
    out += slot + "GetTypeInfo)(" + name + "* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);\n";
    out += slot + "GetIDsOfNames)(" + name +
           "* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId);\n";
    out += slot + "Invoke)(" + name +
           "* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, "
           "VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);\n";
    if (t.kind == td::type_kind::dual_interface)
        for (const td::member& m : t.members)
            out += slot + method_name(m) + ")(" + parameter_list(m, name) + ");\n";
    out += "    END_INTERFACE\n} " + name + "Vtbl;\n";
    out += "interface " + name + " {\n    CONST_VTBL struct " + name + "Vtbl* lpVtbl;\n};\n\n";
}

}  // namespace

std::string header_text(const td::library& library) {
    const std::string lib = narrow(library.name);
    std::string out;
    out += format("/* %s.h: the interfaces of the %s control library (type library %s %u.%u).\n", lib.c_str(),
                  lib.c_str(), lib.c_str(), library.major, library.minor);
    out += "   Written by the build from the library's type description; do not edit. */\n";
    out += "#ifndef TAVLAYER_H\n#define TAVLAYER_H\n\n";
    out += "#include <windows.h>\n#include <ole2.h>\n#include <rpcndr.h>\n\n";
    write_identifiers(out, library);
    write_dispids(out, library);

    out += "#if defined(__cplusplus) && !defined(CINTERFACE)\n\n";
    for (const td::type& t : library.types) {
        if (t.kind == td::type_kind::coclass) {
            out += "class DECLSPEC_UUID(\"" + guid_string(t.guid) + "\") " + narrow(t.name) + ";\n";
            write_uuid_declaration(out, t);
            out += "\n";
        } else {
            write_cpp_interface(out, t);
        }
    }
    out += "#else\n\n";
    for (const td::type& t : library.types)
        if (t.kind != td::type_kind::coclass)
            out += "typedef interface " + narrow(t.name) + " " + narrow(t.name) + ";\n";
    out += "\n";
    for (const td::type& t : library.types)
        if (t.kind != td::type_kind::coclass) write_c_interface(out, t);
    out += "#endif\n\n#endif /* TAVLAYER_H */\n";
    return out;
}

}  // namespace tav::generators
