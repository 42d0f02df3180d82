using System.Collections.Immutable;
using System.Reflection;
using System.Reflection.Metadata;

// Types and attribute values of an assembly read from its metadata, as text.
sealed class TypeNames : ISignatureTypeProvider<string, object?>, ICustomAttributeTypeProvider<string>
{
    public static readonly TypeNames Instance = new();

    public string GetPrimitiveType(PrimitiveTypeCode code) => code switch
    {
        PrimitiveTypeCode.Void => "void",
        PrimitiveTypeCode.Boolean => "bool",
        PrimitiveTypeCode.Int16 => "short",
        PrimitiveTypeCode.Int32 => "int",
        PrimitiveTypeCode.Double => "double",
        PrimitiveTypeCode.String => "string",
        PrimitiveTypeCode.Object => "object",
        _ => code.ToString(),
    };

    public string GetTypeFromDefinition(MetadataReader reader, TypeDefinitionHandle handle, byte rawTypeKind) =>
        Metadata.FullName(reader, handle);

    public string GetTypeFromReference(MetadataReader reader, TypeReferenceHandle handle, byte rawTypeKind) =>
        Metadata.FullName(reader, handle);

    public string GetByReferenceType(string elementType) => elementType + "&";
    public string GetSZArrayType(string elementType) => elementType + "[]";
    public string GetPointerType(string elementType) => elementType + "*";
    public string GetArrayType(string elementType, ArrayShape shape) => elementType + "[*]";
    public string GetPinnedType(string elementType) => elementType;
    public string GetGenericInstantiation(string genericType, ImmutableArray<string> typeArguments) =>
        genericType + "<" + string.Join(",", typeArguments) + ">";
    public string GetGenericMethodParameter(object? context, int index) => "!!" + index;
    public string GetGenericTypeParameter(object? context, int index) => "!" + index;
    public string GetFunctionPointerType(MethodSignature<string> signature) => "fnptr";
    public string GetModifiedType(string modifier, string unmodifiedType, bool isRequired) => unmodifiedType;
    public string GetTypeFromSpecification(MetadataReader reader, object? context, TypeSpecificationHandle handle,
                                           byte rawTypeKind) => reader.GetTypeSpecification(handle).DecodeSignature(this, context);

    // Attribute arguments: every enum these attributes take is an int.
    public string GetSystemType() => "System.Type";
    public bool IsSystemType(string type) => type == "System.Type";
    public string GetTypeFromSerializedName(string name) => name;
    public PrimitiveTypeCode GetUnderlyingEnumType(string type) => PrimitiveTypeCode.Int32;
}

static class Metadata
{
    public static string FullName(MetadataReader reader, TypeDefinitionHandle handle)
    {
        var type = reader.GetTypeDefinition(handle);
        var name = reader.GetString(type.Name);
        var declaring = type.GetDeclaringType();
        if (!declaring.IsNil) return FullName(reader, declaring) + "+" + name;
        var space = reader.GetString(type.Namespace);
        return space.Length == 0 ? name : space + "." + name;
    }

    public static string FullName(MetadataReader reader, TypeReferenceHandle handle)
    {
        var type = reader.GetTypeReference(handle);
        var name = reader.GetString(type.Name);
        if (type.ResolutionScope.Kind == HandleKind.TypeReference)
            return FullName(reader, (TypeReferenceHandle)type.ResolutionScope) + "+" + name;
        var space = reader.GetString(type.Namespace);
        return space.Length == 0 ? name : space + "." + name;
    }

    public static string FullName(MetadataReader reader, EntityHandle handle) => handle.Kind switch
    {
        HandleKind.TypeDefinition => FullName(reader, (TypeDefinitionHandle)handle),
        HandleKind.TypeReference => FullName(reader, (TypeReferenceHandle)handle),
        HandleKind.TypeSpecification => reader.GetTypeSpecification((TypeSpecificationHandle)handle)
            .DecodeSignature(TypeNames.Instance, null),
        _ => "?",
    };

    static string AttributeType(MetadataReader reader, CustomAttribute attribute) => attribute.Constructor.Kind switch
    {
        HandleKind.MemberReference => FullName(reader, reader.GetMemberReference((MemberReferenceHandle)attribute.Constructor).Parent),
        HandleKind.MethodDefinition => FullName(reader, reader.GetMethodDefinition((MethodDefinitionHandle)attribute.Constructor).GetDeclaringType()),
        _ => "?",
    };

    // The attributes by their type's full name, each with its constructor's arguments.
    public static Dictionary<string, ImmutableArray<CustomAttributeTypedArgument<string>>> Attributes(
        MetadataReader reader, CustomAttributeHandleCollection handles)
    {
        var found = new Dictionary<string, ImmutableArray<CustomAttributeTypedArgument<string>>>();
        foreach (var handle in handles)
        {
            var attribute = reader.GetCustomAttribute(handle);
            found[AttributeType(reader, attribute)] = attribute.DecodeValue(TypeNames.Instance).FixedArguments;
        }
        return found;
    }

    public static object? Argument(
        Dictionary<string, ImmutableArray<CustomAttributeTypedArgument<string>>> attributes, string type, int index = 0) =>
        attributes.TryGetValue(type, out var arguments) && arguments.Length > index ? arguments[index].Value : null;

    // The first byte of a marshalling descriptor: its UnmanagedType, or none.
    public static int? NativeType(MetadataReader reader, Parameter parameter)
    {
        var blob = parameter.GetMarshallingDescriptor();
        if (blob.IsNil) return null;
        var bytes = reader.GetBlobBytes(blob);
        return bytes.Length > 0 ? bytes[0] : null;
    }

    public static bool IsPublic(TypeDefinition type) =>
        (type.Attributes & TypeAttributes.VisibilityMask) is TypeAttributes.Public or TypeAttributes.NestedPublic;
}
