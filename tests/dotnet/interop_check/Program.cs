// interop_check <typelib_dump text> <tavlayer.Interop nupkg> <tavlayer.Interop.WinForms nupkg> <out folder>
// Reads each assembly the two packages ship, through its metadata alone, and
// compares it with the type library as typelib_dump read it: the plain
// assemblies line by line with the dump, the WinForms wrappers with what the
// dump says each class's wrapper must offer. Writes each reading to the out
// folder, prints the differences, and ends with "N passed, N failed".
using System.IO.Compression;
using System.Reflection.Metadata;
using System.Reflection.PortableExecutable;

if (args.Length != 4)
{
    Console.Error.WriteLine("usage: interop_check <typelib dump> <interop nupkg> <winforms nupkg> <out folder>");
    return 2;
}
var (dumpPath, interopPackage, winformsPackage, outFolder) = (args[0], args[1], args[2], args[3]);
Directory.CreateDirectory(outFolder);
var typeLibrary = File.ReadAllText(dumpPath);
int passed = 0, failed = 0;

void Compare(string what, string expected, string actual, string file)
{
    File.WriteAllText(Path.Combine(outFolder, file), actual);
    if (expected == actual)
    {
        Console.WriteLine($"ok: {what}");
        passed++;
        return;
    }
    failed++;
    Console.WriteLine($"FAILED: {what} differs from the type library (- type library, + assembly):");
    var e = expected.Split('\n');
    var a = actual.Split('\n');
    var common = Lcs(e, a);
    int i = 0, j = 0;
    foreach (var (ei, aj) in common.Append((e.Length, a.Length)))
    {
        for (; i < ei; i++) Console.WriteLine("  - " + e[i]);
        for (; j < aj; j++) Console.WriteLine("  + " + a[j]);
        i = ei + 1;
        j = aj + 1;
    }
}

// Pairs of equal lines, in order, as many as can be matched.
static List<(int, int)> Lcs(string[] x, string[] y)
{
    var table = new int[x.Length + 1, y.Length + 1];
    for (var i = x.Length - 1; i >= 0; i--)
        for (var j = y.Length - 1; j >= 0; j--)
            table[i, j] = x[i] == y[j] ? table[i + 1, j + 1] + 1 : Math.Max(table[i + 1, j], table[i, j + 1]);
    var pairs = new List<(int, int)>();
    for (int i = 0, j = 0; i < x.Length && j < y.Length;)
    {
        if (x[i] == y[j]) { pairs.Add((i, j)); i++; j++; }
        else if (table[i + 1, j] >= table[i, j + 1]) i++;
        else j++;
    }
    return pairs;
}

// Each assembly of the package under lib/, by its folder.
static List<(string Framework, byte[] Image)> Assemblies(string package, string file)
{
    using var zip = ZipFile.OpenRead(package);
    return zip.Entries
        .Where(entry => entry.FullName.StartsWith("lib/", StringComparison.Ordinal) && entry.Name == file)
        .Select(entry =>
        {
            using var stream = entry.Open();
            using var copy = new MemoryStream();
            stream.CopyTo(copy);
            return (entry.FullName.Split('/')[1], copy.ToArray());
        })
        .OrderBy(a => a.Item1, StringComparer.Ordinal)
        .ToList();
}

static string Read(byte[] image, Func<MetadataReader, string> view)
{
    using var pe = new PEReader(new MemoryStream(image));
    return view(pe.GetMetadataReader());
}

var plain = Assemblies(interopPackage, "tavlayer.Interop.dll");
var wrappers = Assemblies(winformsPackage, "tavlayer.Interop.WinForms.dll");
if (plain.Count == 0) { Console.WriteLine($"FAILED: {interopPackage} holds no lib/*/tavlayer.Interop.dll"); failed++; }
if (wrappers.Count == 0) { Console.WriteLine($"FAILED: {winformsPackage} holds no lib/*/tavlayer.Interop.WinForms.dll"); failed++; }
foreach (var (framework, image) in plain)
    Compare($"tavlayer.Interop.dll for {framework}", typeLibrary, Read(image, InteropView.Describe), $"interop-{framework}.txt");
var expectedWrappers = WrapperView.Expected(new TypeLibraryText(typeLibrary));
File.WriteAllText(Path.Combine(outFolder, "wrappers-expected.txt"), expectedWrappers);
foreach (var (framework, image) in wrappers)
    Compare($"tavlayer.Interop.WinForms.dll for {framework}", expectedWrappers, Read(image, WrapperView.Describe), $"winforms-{framework}.txt");
Console.WriteLine($"{passed} passed, {failed} failed");
return failed == 0 ? 0 : 1;
