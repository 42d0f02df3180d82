using System.Reflection;
using System.Reflection.Metadata;
using System.Text;

// The WinForms wrappers as a host developer sees them: for each class of the
// type library an AxHost subclass Ax<class> with that class's CLSID, one
// public member per function of its default interface in the C# types an
// importer gives them, one EventHandler event per event of its default
// source, and a COM-visible sink of that source interface.
static class WrapperView
{
    // What the wrappers must be, from typelib_dump's text.
    public static string Expected(TypeLibraryText library)
    {
        var text = new StringBuilder();
        foreach (var coclass in library.Types.Values.Where(t => t.Kind == "coclass").OrderBy(t => "Ax" + t.Name, StringComparer.Ordinal))
        {
            text.Append($"wrapper Ax{coclass.Name} : System.Windows.Forms.AxHost clsid {coclass.Guid}\n");
            var defaultInterface = library.Types[coclass.Implements.Single(i => i.Flags == "default").Name];
            foreach (var function in defaultInterface.Functions)
            {
                var arguments = function.Parameters.Where(p => !p.Flags.Contains("retval"));
                var result = function.Parameters.SingleOrDefault(p => p.Flags.Contains("retval"));
                var returns = result is null ? "void" : CSharp(result.Type.TrimEnd('*'));
                var parameters = arguments.Select(p =>
                    (p.Type.EndsWith('*') ? (p.Flags.Contains("in") ? "ref " : "out ") : "") + CSharp(p.Type.TrimEnd('*')) + " " + p.Name);
                text.Append($"  member {function.Name} {function.Invoke} returns {returns} ({string.Join(", ", parameters)})\n");
            }
            var source = library.Types[coclass.Implements.Single(i => i.Flags == "default,source").Name];
            foreach (var function in source.Functions)
                text.Append($"  event {function.Name} {(function.Parameters.Count == 0 ? "System.EventHandler" : "(with arguments)")}\n");
            text.Append($"  sink implements tavlayer.{source.Name} comvisible\n");
        }
        return text.ToString();
    }

    static string CSharp(string automationType) => automationType switch
    {
        "I2" => "short",
        "I4" => "int",
        "R8" => "double",
        "BSTR" => "string",
        "BOOL" => "bool",
        "VARIANT" => "object",
        _ => automationType,
    };

    // What the WinForms assembly holds.
    public static string Describe(MetadataReader reader)
    {
        var wrappers = new SortedDictionary<string, string>(StringComparer.Ordinal);
        foreach (var handle in reader.TypeDefinitions)
        {
            var type = reader.GetTypeDefinition(handle);
            if (!Metadata.IsPublic(type) || !type.GetDeclaringType().IsNil || type.BaseType.IsNil) continue;
            var name = reader.GetString(type.Name);
            wrappers[name] = Wrapper(reader, type, name);
        }
        return string.Concat(wrappers.Values);
    }

    static string Wrapper(MetadataReader reader, TypeDefinition type, string name)
    {
        var text = new StringBuilder();
        var attributes = Metadata.Attributes(reader, type.GetCustomAttributes());
        var clsid = Metadata.Argument(attributes, "System.Windows.Forms.AxHost+ClsidAttribute") is string s ? s.ToUpperInvariant() : "none";
        text.Append($"wrapper {name} : {Metadata.FullName(reader, type.BaseType)} clsid {clsid}\n");

        var accessors = new Dictionary<MethodDefinitionHandle, (string Name, string Invoke)>();
        foreach (var handle in type.GetProperties())
        {
            var property = reader.GetPropertyDefinition(handle);
            var propertyAccessors = property.GetAccessors();
            if (!propertyAccessors.Getter.IsNil) accessors[propertyAccessors.Getter] = (reader.GetString(property.Name), "propget");
            if (!propertyAccessors.Setter.IsNil) accessors[propertyAccessors.Setter] = (reader.GetString(property.Name), "propput");
        }
        var eventAccessors = new HashSet<MethodDefinitionHandle>();
        foreach (var handle in type.GetEvents())
        {
            var e = reader.GetEventDefinition(handle).GetAccessors();
            eventAccessors.Add(e.Adder);
            eventAccessors.Add(e.Remover);
        }
        foreach (var handle in type.GetMethods())
        {
            var method = reader.GetMethodDefinition(handle);
            if ((method.Attributes & MethodAttributes.MemberAccessMask) != MethodAttributes.Public) continue;
            var methodName = reader.GetString(method.Name);
            if (methodName == ".ctor" || eventAccessors.Contains(handle)) continue;
            var invoke = "func";
            if (accessors.TryGetValue(handle, out var property)) (methodName, invoke) = property;
            var signature = method.DecodeSignature(TypeNames.Instance, null);
            var names = method.GetParameters().Select(reader.GetParameter).Where(p => p.SequenceNumber > 0)
                .ToDictionary(p => p.SequenceNumber, p => p);
            var parameters = signature.ParameterTypes.Select((t, i) =>
            {
                names.TryGetValue(i + 1, out var p);
                var direction = !t.EndsWith('&') ? "" : (p.Attributes & (ParameterAttributes.In | ParameterAttributes.Out)) == ParameterAttributes.Out ? "out " : "ref ";
                var parameterName = invoke == "propput" ? "" : reader.GetString(p.Name);
                return direction + t.TrimEnd('&') + " " + parameterName;
            });
            text.Append($"  member {methodName} {invoke} returns {signature.ReturnType} ({string.Join(", ", parameters)})\n");
        }
        foreach (var handle in type.GetEvents())
        {
            var e = reader.GetEventDefinition(handle);
            text.Append($"  event {reader.GetString(e.Name)} {Metadata.FullName(reader, e.Type)}\n");
        }
        foreach (var nestedHandle in type.GetNestedTypes())
        {
            var nested = reader.GetTypeDefinition(nestedHandle);
            var nestedAttributes = Metadata.Attributes(reader, nested.GetCustomAttributes());
            var visible = Metadata.Argument(nestedAttributes, "System.Runtime.InteropServices.ComVisibleAttribute") is true ? " comvisible" : "";
            foreach (var implementation in nested.GetInterfaceImplementations())
                text.Append($"  sink implements {Metadata.FullName(reader, reader.GetInterfaceImplementation(implementation).Interface)}{visible}\n");
        }
        return text.ToString();
    }
}
