using System.Reflection;
using System.Reflection.Metadata;
using System.Runtime.InteropServices;
using System.Text;

// The plain interop assembly in the words typelib_dump uses for a type
// library: what COM sees through each declaration. A non-PreserveSig method
// returns HRESULT and its result becomes an [out,retval] parameter; a ref
// parameter is a pointer; a string is a BSTR unless marshalled otherwise.
// C# cannot name a property's value, so it goes unnamed, as the type library
// leaves it.
static class InteropView
{
    const string InteropServices = "System.Runtime.InteropServices.";

    public static string Describe(MetadataReader reader)
    {
        var assembly = Metadata.Attributes(reader, reader.GetAssemblyDefinition().GetCustomAttributes());
        var text = new StringBuilder();
        text.Append($"library {Metadata.Argument(assembly, InteropServices + "ImportedFromTypeLibAttribute")} ");
        text.Append($"{Guid(Metadata.Argument(assembly, InteropServices + "GuidAttribute"))} ");
        text.Append($"{Metadata.Argument(assembly, InteropServices + "TypeLibVersionAttribute", 0)}.");
        text.Append($"{Metadata.Argument(assembly, InteropServices + "TypeLibVersionAttribute", 1)}\n");

        var blocks = new SortedDictionary<string, string>(StringComparer.Ordinal);
        var coclassInterfaces = new Dictionary<string, TypeDefinition>();
        foreach (var handle in reader.TypeDefinitions)
        {
            var type = reader.GetTypeDefinition(handle);
            if (!Metadata.IsPublic(type) || !type.GetDeclaringType().IsNil) continue;
            var attributes = Metadata.Attributes(reader, type.GetCustomAttributes());
            if (attributes.ContainsKey(InteropServices + "CoClassAttribute"))
                coclassInterfaces[(string)Metadata.Argument(attributes, InteropServices + "CoClassAttribute")!] = type;
        }
        foreach (var handle in reader.TypeDefinitions)
        {
            var type = reader.GetTypeDefinition(handle);
            if (!Metadata.IsPublic(type) || !type.GetDeclaringType().IsNil) continue;
            var name = reader.GetString(type.Name);
            var attributes = Metadata.Attributes(reader, type.GetCustomAttributes());
            var isInterface = (type.Attributes & TypeAttributes.Interface) != 0;
            if (isInterface && attributes.ContainsKey(InteropServices + "CoClassAttribute")) continue;
            blocks[name] = isInterface
                ? Interface(reader, type, name, attributes)
                : Coclass(reader, handle, type, name, attributes, coclassInterfaces);
        }
        foreach (var block in blocks.Values) text.Append(block);
        return text.ToString();
    }

    static string Guid(object? value) => value is string s ? "{" + s.ToUpperInvariant() + "}" : "{no Guid}";

    static string Flags(Dictionary<string, System.Collections.Immutable.ImmutableArray<CustomAttributeTypedArgument<string>>> attributes) =>
        Metadata.Argument(attributes, InteropServices + "TypeLibTypeAttribute") is int flags ? $"0x{flags:X4}" : "none";

    static string Interface(MetadataReader reader, TypeDefinition type, string name,
        Dictionary<string, System.Collections.Immutable.ImmutableArray<CustomAttributeTypedArgument<string>>> attributes)
    {
        var text = new StringBuilder();
        var imported = (type.Attributes & TypeAttributes.Import) != 0 ? "" : " (not ComImport)";
        var kind = Metadata.Argument(attributes, InteropServices + "InterfaceTypeAttribute") switch
        {
            (int)ComInterfaceType.InterfaceIsDual => "interface {0} {1} dual",
            (int)ComInterfaceType.InterfaceIsIDispatch => "dispinterface {0} {1} dispatch",
            (int)ComInterfaceType.InterfaceIsIUnknown => "interface {0} {1} vtable",
            _ => "interface {0} {1} unknown",
        };
        var dispatchOnly = kind.StartsWith("dispinterface", StringComparison.Ordinal);
        text.Append(string.Format(kind, name, Guid(Metadata.Argument(attributes, InteropServices + "GuidAttribute"))));
        text.Append($" flags {Flags(attributes)}{imported}\n");
        foreach (var baseInterface in type.GetInterfaceImplementations())
            text.Append($"  derives from {Metadata.FullName(reader, reader.GetInterfaceImplementation(baseInterface).Interface)}\n");

        var accessors = Accessors(reader, type);
        var index = 0;
        foreach (var handle in type.GetMethods())
        {
            var method = reader.GetMethodDefinition(handle);
            var functionName = reader.GetString(method.Name);
            var invoke = "func";
            var memberAttributes = Metadata.Attributes(reader, method.GetCustomAttributes());
            if (accessors.TryGetValue(handle, out var property))
            {
                (functionName, invoke) = (property.Name, property.Invoke);
                foreach (var (key, value) in property.Attributes) memberAttributes.TryAdd(key, value);
            }
            var dispid = Metadata.Argument(memberAttributes, InteropServices + "DispIdAttribute") is int id ? $"0x{id:X8}" : "none";
            var slot = dispatchOnly ? "-" : (7 + index).ToString();
            text.Append($"  function {index} {functionName} slot {slot} id {dispid} {invoke}\n");
            text.Append("    " + Signature(reader, method, dispatchOnly, invoke == "propput") + "\n");
            index++;
        }
        return text.ToString();
    }

    record PropertyAccessor(string Name, string Invoke,
        Dictionary<string, System.Collections.Immutable.ImmutableArray<CustomAttributeTypedArgument<string>>> Attributes);

    static Dictionary<MethodDefinitionHandle, PropertyAccessor> Accessors(MetadataReader reader, TypeDefinition type)
    {
        var found = new Dictionary<MethodDefinitionHandle, PropertyAccessor>();
        foreach (var handle in type.GetProperties())
        {
            var property = reader.GetPropertyDefinition(handle);
            var name = reader.GetString(property.Name);
            var attributes = Metadata.Attributes(reader, property.GetCustomAttributes());
            var accessors = property.GetAccessors();
            if (!accessors.Getter.IsNil) found[accessors.Getter] = new(name, "propget", attributes);
            if (!accessors.Setter.IsNil) found[accessors.Setter] = new(name, "propput", attributes);
        }
        return found;
    }

    // "returns HRESULT ([in,out] BSTR* regtemp, [out,retval] I4* )"
    static string Signature(MetadataReader reader, MethodDefinition method, bool dispatchOnly, bool propertyPut)
    {
        var signature = method.DecodeSignature(TypeNames.Instance, null);
        var parameters = new Dictionary<int, Parameter>();
        foreach (var handle in method.GetParameters())
        {
            var p = reader.GetParameter(handle);
            parameters[p.SequenceNumber] = p;
        }
        var preserveSig = (method.ImplAttributes & MethodImplAttributes.PreserveSig) != 0;
        var parts = new List<string>();
        for (var i = 0; i < signature.ParameterTypes.Length; i++)
        {
            parameters.TryGetValue(i + 1, out var p);
            var flags = new List<string>();
            if ((p.Attributes & ParameterAttributes.In) != 0) flags.Add("in");
            if ((p.Attributes & ParameterAttributes.Out) != 0) flags.Add("out");
            if ((p.Attributes & ParameterAttributes.Optional) != 0) flags.Add("opt");
            if ((p.Attributes & ParameterAttributes.HasDefault) != 0) flags.Add("hasdefault");
            var native = parameters.ContainsKey(i + 1) ? Metadata.NativeType(reader, p) : null;
            var name = propertyPut || !parameters.ContainsKey(i + 1) ? "" : reader.GetString(p.Name);
            parts.Add($"[{string.Join(",", flags)}] {ComType(signature.ParameterTypes[i], native)} {name}");
        }
        string returns;
        parameters.TryGetValue(0, out var result);
        var resultNative = parameters.ContainsKey(0) ? Metadata.NativeType(reader, result) : null;
        if (dispatchOnly || preserveSig)
        {
            returns = ComType(signature.ReturnType, resultNative);
        }
        else
        {
            returns = "HRESULT";
            if (signature.ReturnType != "void") parts.Add($"[out,retval] {ComType(signature.ReturnType + "&", resultNative)} ");
        }
        return $"returns {returns} ({string.Join(", ", parts)})";
    }

    // The automation type COM sees for a managed type and its marshalling.
    static string ComType(string managed, int? native)
    {
        if (managed.EndsWith('&')) return ComType(managed[..^1], native) + "*";
        return (managed, native) switch
        {
            ("void", null) => "VOID",
            ("short", null) => "I2",
            ("int", null) => "I4",
            ("double", null) => "R8",
            ("string", null or (int)UnmanagedType.BStr) => "BSTR",
            ("bool", null or (int)UnmanagedType.VariantBool) => "BOOL",
            ("object", null or (int)UnmanagedType.Struct) => "VARIANT",
            _ => native is null ? managed : $"{managed}/{(UnmanagedType)native}",
        };
    }

    static string Coclass(MetadataReader reader, TypeDefinitionHandle handle, TypeDefinition type, string name,
        Dictionary<string, System.Collections.Immutable.ImmutableArray<CustomAttributeTypedArgument<string>>> attributes,
        Dictionary<string, TypeDefinition> coclassInterfaces)
    {
        var text = new StringBuilder();
        var fullName = Metadata.FullName(reader, handle);
        var coclass = name.EndsWith("Class", StringComparison.Ordinal) ? name[..^"Class".Length] : name + " (not named XClass)";
        var imported = (type.Attributes & TypeAttributes.Import) != 0 ? "" : " (not ComImport)";
        text.Append($"coclass {coclass} {Guid(Metadata.Argument(attributes, InteropServices + "GuidAttribute"))} flags {Flags(attributes)}{imported}\n");
        if (!coclassInterfaces.TryGetValue(fullName, out var creator) || reader.GetString(creator.Name) != coclass)
        {
            text.Append($"  no interface {coclass} with CoClass({name})\n");
        }
        else
        {
            var implementations = creator.GetInterfaceImplementations().ToList();
            // new RegTav() asks the object for the IID of the interface named after
            // the class: it must be the default interface's.
            var creatorGuid = Metadata.Argument(Metadata.Attributes(reader, creator.GetCustomAttributes()), InteropServices + "GuidAttribute");
            foreach (var implementation in implementations)
            {
                var implementedHandle = reader.GetInterfaceImplementation(implementation).Interface;
                var implemented = Metadata.FullName(reader, implementedHandle);
                var sameIid = implementedHandle.Kind == HandleKind.TypeDefinition &&
                    Equals(Metadata.Argument(Metadata.Attributes(reader, reader.GetTypeDefinition((TypeDefinitionHandle)implementedHandle).GetCustomAttributes()),
                                             InteropServices + "GuidAttribute"), creatorGuid);
                text.Append($"  implements {implemented[(implemented.LastIndexOf('.') + 1)..]} default{(sameIid ? "" : $" (but {coclass} has another IID)")}\n");
            }
        }
        if (Metadata.Argument(attributes, InteropServices + "ComSourceInterfacesAttribute") is string sources)
        {
            var source = sources.Split('\0', ',')[0];
            text.Append($"  implements {source[(source.LastIndexOf('.') + 1)..]} default,source\n");
        }
        return text.ToString();
    }
}
