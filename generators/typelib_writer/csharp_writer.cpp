#include "generators/typelib_writer/csharp_writer.h"
#include "generators/typelib_writer/text.h"

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string_view>

namespace tav::generators {
namespace {

namespace td = type_description;

// The description may grow a type or a shape this writer has no C# for: the
// build stops rather than write a declaration that does not match.
[[noreturn]] void unsupported(const std::string& what) { throw std::runtime_error("no C# for " + what); }

struct csharp_type {
    std::string name;
    std::string marshal;  // the MarshalAs argument, or empty for the default
};

csharp_type value_type(VARTYPE vt) {
    switch (vt) {
        case VT_I2: return {"short", ""};
        case VT_I4: return {"int", ""};
        case VT_R8: return {"double", ""};
        case VT_BSTR: return {"string", "UnmanagedType.BStr"};
        case VT_BOOL: return {"bool", "UnmanagedType.VariantBool"};
        case VT_VARIANT: return {"object", "UnmanagedType.Struct"};
    }
    unsupported(format("VARTYPE %u", vt));
}

bool is_retval(const td::parameter& p) { return (p.flags & PARAMFLAG_FRETVAL) != 0; }

// The function's result in C#: the retval parameter's value, or none.
const td::parameter* result_of(const td::member& m) {
    if (m.parameters.empty() || !is_retval(m.parameters.back())) return nullptr;
    return &m.parameters.back();
}

std::span<const td::parameter> arguments_of(const td::member& m) {
    return result_of(m) ? m.parameters.first(m.parameters.size() - 1) : m.parameters;
}

std::string identifier(std::wstring_view name) {
    static const std::set<std::string> keywords = {"object", "string", "ref", "out", "in", "value", "event",
                                                   "params", "base", "this", "int", "short", "double", "bool"};
    const std::string n = narrow(name);
    return keywords.count(n) ? "@" + n : n;
}

// C# must name what the type library leaves unnamed.
std::string parameter_name(const td::parameter& p, size_t index) {
    return p.name.empty() ? format("arg%zu", index) : identifier(p.name);
}

std::string direction(const td::parameter& p) {
    const bool in = p.flags & PARAMFLAG_FIN, out = p.flags & PARAMFLAG_FOUT;
    if (p.by_reference) return in ? "ref " : "out ";
    if (out) unsupported("an [out] parameter passed by value");
    return "";
}

std::string flag_attributes(const td::parameter& p) {
    std::string s;
    if (p.flags & PARAMFLAG_FIN) s += "In";
    if (p.flags & PARAMFLAG_FOUT) s += s.empty() ? "Out" : ", Out";
    if (p.flags & PARAMFLAG_FOPT) s += s.empty() ? "Optional" : ", Optional";
    if (p.flags & ~(PARAMFLAG_FIN | PARAMFLAG_FOUT | PARAMFLAG_FOPT)) unsupported("parameter flags beyond in, out, optional");
    return s;
}

// "[In, Out, MarshalAs(UnmanagedType.BStr)] ref string regtemp"
std::string interop_parameter(const td::parameter& p, size_t index) {
    const csharp_type t = value_type(p.type);
    std::string attributes = flag_attributes(p);
    if (!t.marshal.empty()) attributes += (attributes.empty() ? "" : ", ") + ("MarshalAs(" + t.marshal + ")");
    std::string s = attributes.empty() ? "" : "[" + attributes + "] ";
    return s + direction(p) + t.name + " " + parameter_name(p, index);
}

std::string interop_parameter_list(const td::member& m) {
    std::string s;
    const auto arguments = arguments_of(m);
    for (size_t i = 0; i < arguments.size(); ++i) s += (i ? ", " : "") + interop_parameter(arguments[i], i);
    return s;
}

std::string result_type(const td::member& m) {
    const td::parameter* r = result_of(m);
    return r ? value_type(r->type).name : "void";
}

std::string dispid_attribute(const td::member& m) {
    return format("[DispId(unchecked((int)0x%08lX))]", static_cast<unsigned long>(m.dispid));
}

// The property's one value: the put's argument or the get's result.
const td::parameter& property_value(const td::member& m) {
    if (m.invoke == INVOKE_PROPERTYPUT) {
        if (m.parameters.size() != 1 || m.parameters[0].by_reference) unsupported("a put with other than one value");
        return m.parameters[0];
    }
    if (m.parameters.size() != 1 || !result_of(m)) unsupported("a get with arguments");
    return m.parameters[0];
}

std::string type_flags(WORD flags) {
    static const std::pair<WORD, const char*> names[] = {
        {TYPEFLAG_FAPPOBJECT, "FAppObject"},     {TYPEFLAG_FCANCREATE, "FCanCreate"},
        {TYPEFLAG_FLICENSED, "FLicensed"},       {TYPEFLAG_FPREDECLID, "FPreDeclId"},
        {TYPEFLAG_FHIDDEN, "FHidden"},           {TYPEFLAG_FCONTROL, "FControl"},
        {TYPEFLAG_FDUAL, "FDual"},               {TYPEFLAG_FNONEXTENSIBLE, "FNonExtensible"},
        {TYPEFLAG_FOLEAUTOMATION, "FOleAutomation"}, {TYPEFLAG_FRESTRICTED, "FRestricted"},
        {TYPEFLAG_FAGGREGATABLE, "FAggregatable"}, {TYPEFLAG_FREPLACEABLE, "FReplaceable"},
        {TYPEFLAG_FDISPATCHABLE, "FDispatchable"}, {TYPEFLAG_FREVERSEBIND, "FReverseBind"},
        {TYPEFLAG_FPROXY, "FProxy"},
    };
    std::string s;
    for (const auto& [bit, name] : names)
        if (flags & bit) s += (s.empty() ? "TypeLibTypeFlags." : " | TypeLibTypeFlags.") + std::string(name);
    return s.empty() ? "(TypeLibTypeFlags)0" : s;
}

void check_properties_unique(const td::type& t) {
    std::set<std::wstring_view> names;
    for (const td::member& m : t.members)
        if (m.invoke != INVOKE_FUNC && !names.insert(m.name).second)
            unsupported("a property with both get and put (" + narrow(m.name) + ")");
}

// Not [PreserveSig]: a failed HRESULT becomes a COMException that carries the
// control's error information, and the retval becomes the method's result.
void write_interop_member(std::string& out, const td::member& m) {
    const std::string name = identifier(m.name);
    if (m.invoke == INVOKE_FUNC) {
        out += "        " + dispid_attribute(m) + "\n";
        const td::parameter* r = result_of(m);
        if (r && !value_type(r->type).marshal.empty())
            out += "        [return: MarshalAs(" + value_type(r->type).marshal + ")]\n";
        out += "        " + result_type(m) + " " + name + "(" + interop_parameter_list(m) + ");\n";
        return;
    }
    if (m.invoke == INVOKE_PROPERTYPUTREF) unsupported("a putref property");
    const td::parameter& value = property_value(m);
    const csharp_type t = value_type(value.type);
    const bool put = m.invoke == INVOKE_PROPERTYPUT;
    // The put's value carries its flags as any parameter does ([In]).
    std::string attributes = put ? flag_attributes(value) : "";
    if (!t.marshal.empty()) attributes += (attributes.empty() ? "" : ", ") + ("MarshalAs(" + t.marshal + ")");
    std::string accessor = put ? "set;" : "get;";
    if (!attributes.empty()) accessor = (put ? "[param: " : "[return: ") + attributes + "] " + accessor;
    out += "        " + dispid_attribute(m) + "\n";
    out += "        " + t.name + " " + name + " { " + accessor + " }\n";
}

void write_interop_interface(std::string& out, const td::type& t) {
    check_properties_unique(t);
    const bool dual = t.kind == td::type_kind::dual_interface;
    out += "    [ComImport, Guid(\"" + guid_string(t.guid) + "\")]\n";
    out += std::string("    [InterfaceType(ComInterfaceType.") + (dual ? "InterfaceIsDual" : "InterfaceIsIDispatch") +
           ")]\n";
    // As an importer reads them: from the view GetTypeInfo hands out, which for
    // a dual interface is the dispatch view, and that does not carry FOLEAUTOMATION.
    const WORD flags = dual ? t.flags & ~TYPEFLAG_FOLEAUTOMATION : t.flags;
    out += "    [TypeLibType(" + type_flags(flags) + ")]\n";
    out += "    public interface " + narrow(t.name) + "\n    {\n";
    for (const td::member& m : t.members) {
        if (!dual && (m.invoke != INVOKE_FUNC || !m.parameters.empty()))
            unsupported("an event with parameters or a property (" + narrow(m.name) + ")");
        write_interop_member(out, m);
    }
    out += "    }\n\n";
}

// A type library importer's shape: an interface named after the class, which
// `new` turns into the class, and the class itself.
void write_interop_class(std::string& out, const td::library& library, const td::type& t) {
    const td::type& interface_type = library.types[t.default_interface];
    const td::type& events = library.types[t.default_source];
    const std::string name = narrow(t.name);
    out += "    [ComImport, Guid(\"" + guid_string(interface_type.guid) + "\")]\n";
    out += "    [CoClass(typeof(" + name + "Class))]\n";
    out += "    public interface " + name + " : " + narrow(interface_type.name) + "\n    {\n    }\n\n";
    out += "    [ComImport, Guid(\"" + guid_string(t.guid) + "\")]\n";
    out += "    [ClassInterface(ClassInterfaceType.None)]\n";
    out += "    [ComSourceInterfaces(typeof(" + narrow(events.name) + "))]\n";
    out += "    [TypeLibType(" + type_flags(t.flags) + ")]\n";
    out += "    public class " + name + "Class\n    {\n    }\n\n";
}

const char* const written_note = "// Written by the build from the library's type description; do not edit.\n";

// --- WinForms wrappers --------------------------------------------------------

std::string wrapper_parameter(const td::parameter& p, size_t index) {
    return direction(p) + value_type(p.type).name + " " + parameter_name(p, index);
}

std::string wrapper_call(const td::member& m) {
    std::string s;
    const auto arguments = arguments_of(m);
    for (size_t i = 0; i < arguments.size(); ++i)
        s += (i ? ", " : "") + direction(arguments[i]) + parameter_name(arguments[i], i);
    return s;
}

void write_wrapper_member(std::string& out, const td::member& m) {
    const std::string name = identifier(m.name);
    if (m.invoke == INVOKE_FUNC) {
        std::string parameters;
        const auto arguments = arguments_of(m);
        for (size_t i = 0; i < arguments.size(); ++i) parameters += (i ? ", " : "") + wrapper_parameter(arguments[i], i);
        out += "        /// <summary>Calls the control's <c>" + name + "</c>; its errors arrive as COMException.</summary>\n";
        out += "        public virtual " + result_type(m) + " " + name + "(" + parameters + ") =>\n";
        out += "            Attached(nameof(" + name + "), ActiveXInvokeKind.MethodInvoke)." + name + "(" +
               wrapper_call(m) + ");\n\n";
        return;
    }
    const td::parameter& value = property_value(m);
    const bool put = m.invoke == INVOKE_PROPERTYPUT;
    out += std::string("        /// <summary>") + (put ? "Sets" : "Reads") + " the control's <c>" + name +
           "</c>.</summary>\n";
    // The designer can neither read a write-only value nor should it store one.
    out += "        [Browsable(false), DesignerSerializationVisibility(DesignerSerializationVisibility.Hidden)]\n";
    out += "        public virtual " + value_type(value.type).name + " " + name + "\n        {\n";
    if (put)
        out += "            set => Attached(nameof(" + name + "), ActiveXInvokeKind.PropertySet)." + name + " = value;\n";
    else
        out += "            get => Attached(nameof(" + name + "), ActiveXInvokeKind.PropertyGet)." + name + ";\n";
    out += "        }\n\n";
}

void write_wrapper(std::string& out, const td::library& library, const td::type& t) {
    const td::type& interface_type = library.types[t.default_interface];
    const td::type& events = library.types[t.default_source];
    const std::string name = narrow(t.name), wrapper = "Ax" + name, ocx_type = narrow(interface_type.name);
    const std::string events_type = narrow(events.name), clsid = guid_string(t.guid);

    out += "    /// <summary>\n";
    out += "    /// Hosts the " + name + " control on a form: its methods, typed, and its events as .NET events.\n";
    out += "    /// Disposing the wrapper (closing a form shown with Show disposes it; one shown with ShowDialog\n";
    out += "    /// is disposed by its owner) leaves nothing of the control held: the event connection is\n";
    out += "    /// ended and the sink forgets the wrapper, then AxHost closes the control and releases it,\n";
    out += "    /// and the wrapper drops its typed reference.\n";
    out += "    /// </summary>\n";
    out += "    [AxHost.Clsid(\"{" + clsid + "}\")]\n";
    out += "    [DesignTimeVisible(true)]\n";
    if (!events.members.empty()) out += "    [DefaultEvent(\"" + narrow(events.members[0].name) + "\")]\n";
    out += "    public class " + wrapper + " : AxHost\n    {\n";
    out += "        private " + ocx_type + "? ocx;\n";
    out += "        private EventSink? sink;\n";
    out += "        private ConnectionPointCookie? cookie;\n";
    out += "        private Exception? eventsFailure;\n\n";
    out += "        public " + wrapper + "() : base(\"" + clsid + "\")\n        {\n        }\n\n";

    for (const td::member& m : events.members) {
        const std::string event = identifier(m.name);
        out += "        /// <summary>The control's <c>" + event + "</c>, raised on the form's thread.</summary>\n";
        out += "        public event EventHandler? " + event + ";\n\n";
        out += "        protected virtual void On" + event + "(EventArgs e) => " + event + "?.Invoke(this, e);\n\n";
    }

    check_properties_unique(interface_type);
    for (const td::member& m : interface_type.members) write_wrapper_member(out, m);

    out +=
        "        // AxHost calls it once the control exists; the typed view is the same runtime\n"
        "        // callable wrapper that AxHost releases when it lets the control go.\n"
        "        protected override void AttachInterfaces() => ocx = (" + ocx_type + "?)GetOcx();\n\n"
        "        // AxHost swallows what CreateSink throws. A control whose events could not be\n"
        "        // connected would never raise Done, so the failure is kept and every member\n"
        "        // reports it.\n"
        "        protected override void CreateSink()\n"
        "        {\n"
        "            try\n"
        "            {\n"
        "                var receiver = new EventSink(this);\n"
        "                cookie = new ConnectionPointCookie(GetOcx()!, receiver, typeof(" + events_type + "));\n"
        "                sink = receiver;\n"
        "                eventsFailure = null;\n"
        "            }\n"
        "            catch (Exception e)\n"
        "            {\n"
        "                eventsFailure = e;\n"
        "            }\n"
        "        }\n\n"
        "        // AxHost calls it as the control leaves the running state, on Dispose among others.\n"
        "        protected override void DetachSink()\n"
        "        {\n"
        "            cookie?.Disconnect();\n"
        "            cookie = null;\n"
        "            sink?.Forget();\n"
        "            sink = null;\n"
        "        }\n\n"
        "        protected override void Dispose(bool disposing)\n"
        "        {\n"
        "            // First the connection, whatever state the control reached, so that the\n"
        "            // control holds no sink that holds this form.\n"
        "            if (disposing) DetachSink();\n"
        "            base.Dispose(disposing);\n"
        "            if (disposing) ocx = null;\n"
        "        }\n\n"
        "        private " + ocx_type + " Attached(string member, ActiveXInvokeKind kind)\n"
        "        {\n"
        "            if (eventsFailure is not null)\n"
        "                throw new InvalidOperationException(\"The " + name + " control's events could not be connected\", eventsFailure);\n"
        "            return ocx ?? throw new InvalidActiveXStateException(member, kind);\n"
        "        }\n\n";

    out += "        /// <summary>Receives the control's events; made and connected by the wrapper only.</summary>\n";
    out += "        [ComVisible(true), ClassInterface(ClassInterfaceType.None), EditorBrowsable(EditorBrowsableState.Never)]\n";
    out += "        public sealed class EventSink : " + events_type + "\n        {\n";
    out += "            private " + wrapper + "? owner;\n\n";
    out += "            internal EventSink(" + wrapper + " owner) => this.owner = owner;\n\n";
    out += "            // A control that still calls after the connection ended reaches nothing.\n";
    out += "            internal void Forget() => owner = null;\n\n";
    // A handler's exception would otherwise go back to the control as a failed
    // call and vanish; WinForms reports it as it reports one from a Click handler.
    for (const td::member& m : events.members) {
        const std::string event = identifier(m.name);
        out += "            public void " + event + "()\n            {\n";
        out += "                try\n                {\n";
        out += "                    owner?.On" + event + "(EventArgs.Empty);\n";
        out += "                }\n";
        out += "                catch (Exception e)\n                {\n";
        out += "                    Application.OnThreadException(e);\n";
        out += "                }\n            }\n";
    }
    out += "        }\n    }\n\n";
}

}  // namespace

std::string csharp_interop_text(const td::library& library) {
    const std::string lib = narrow(library.name);
    std::string out = "// " + lib + ".Interop: the interfaces and classes of the " + lib +
                      format(" control library (type library %s %u.%u).\n", lib.c_str(), library.major, library.minor);
    out += written_note;
    out += "using System.Runtime.InteropServices;\n\n";
    out += "[assembly: ImportedFromTypeLib(\"" + lib + "\")]\n";
    out += "[assembly: Guid(\"" + guid_string(library.guid) + "\")]\n";
    out += format("[assembly: TypeLibVersion(%u, %u)]\n\n", library.major, library.minor);
    out += "namespace " + lib + "\n{\n";
    for (const td::type& t : library.types)
        if (t.kind != td::type_kind::coclass) write_interop_interface(out, t);
    for (const td::type& t : library.types)
        if (t.kind == td::type_kind::coclass) write_interop_class(out, library, t);
    out.resize(out.size() - 1);  // no blank line before the brace
    out += "}\n";
    return out;
}

std::string csharp_winforms_text(const td::library& library) {
    const std::string lib = narrow(library.name);
    std::string out = "// " + lib + ".Interop.WinForms: the " + lib + " controls on WinForms forms.\n";
    out += written_note;
    out += "#nullable enable\n";
    out += "using System;\nusing System.ComponentModel;\nusing System.Runtime.InteropServices;\n";
    out += "using System.Windows.Forms;\n\n";
    out += "namespace " + lib + ".WinForms\n{\n";
    for (const td::type& t : library.types)
        if (t.kind == td::type_kind::coclass) write_wrapper(out, library, t);
    out.resize(out.size() - 1);
    out += "}\n";
    return out;
}

}  // namespace tav::generators
