using System.Text.RegularExpressions;

// typelib_dump's text read back: the types, their functions and parameters.
sealed class TypeLibraryText
{
    public sealed record ParameterText(string Flags, string Type, string Name);
    public sealed record FunctionText(string Name, string Invoke, List<ParameterText> Parameters);
    public sealed record Implemented(string Name, string Flags);
    public sealed class TypeText(string kind, string name, string guid)
    {
        public string Kind { get; } = kind;
        public string Name { get; } = name;
        public string Guid { get; } = guid;
        public List<FunctionText> Functions { get; } = [];
        public List<Implemented> Implements { get; } = [];
    }

    public Dictionary<string, TypeText> Types { get; } = [];

    public TypeLibraryText(string text)
    {
        TypeText? current = null;
        string? function = null, invoke = null;
        foreach (var line in text.Split('\n', StringSplitOptions.RemoveEmptyEntries))
        {
            Match m;
            if ((m = Regex.Match(line, @"^(interface|dispinterface|coclass) (\S+) (\{[0-9A-F-]+\})")).Success)
                Types[m.Groups[2].Value] = current = new TypeText(m.Groups[1].Value, m.Groups[2].Value, m.Groups[3].Value);
            else if ((m = Regex.Match(line, @"^  function \d+ (\S*) slot \S+ id \S+ (\S+)$")).Success)
                (function, invoke) = (m.Groups[1].Value, m.Groups[2].Value);
            else if ((m = Regex.Match(line, @"^    returns \S+ \((.*)\)$")).Success && current is not null && function is not null)
                current.Functions.Add(new FunctionText(function, invoke!, Parameters(m.Groups[1].Value)));
            else if ((m = Regex.Match(line, @"^  implements (\S+) (\S+)$")).Success && current is not null)
                current.Implements.Add(new Implemented(m.Groups[1].Value, m.Groups[2].Value));
        }
    }

    static List<ParameterText> Parameters(string list) =>
        list.Length == 0 ? [] : list.Split(", ").Select(p =>
        {
            var parts = p.Split(' ', 3);
            return new ParameterText(parts[0].Trim('[', ']'), parts[1], parts.Length > 2 ? parts[2] : "");
        }).ToList();
}
