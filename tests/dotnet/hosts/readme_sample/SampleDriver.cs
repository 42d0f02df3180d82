using System.Runtime.CompilerServices;

namespace tavlayer.Hosts;

// Runs the README's sample as printed: before its Main, the reader is told to
// play an enrollment of finger 7 at every start; the form's title then shows
// the verdict of the verification, and the driver closes the form.
static class SampleDriver
{
    static readonly Checks check = new();
    static Reader? reader;

    [ModuleInitializer]
    internal static void Start()
    {
        // An exception from the sample's handlers is a failed check, not WinForms' dialog.
        Application.SetUnhandledExceptionMode(UnhandledExceptionMode.CatchException);
        Application.ThreadException += (s, e) =>
        {
            check.That(false, $"the sample threw {e.Exception}");
            Application.Exit();
        };
        try
        {
            reader = new Reader();
        }
        catch (Exception e)
        {
            check.That(false, $"the virtual reader's controller: {e.GetType().Name} 0x{e.HResult:X8}: {e.Message}");
            Environment.Exit(check.Finish());
        }
        reader.Plays("q0 q0 q0 q0 done:7");
        Application.Idle += WatchTitle;
        Application.ApplicationExit += (s, e) => Environment.ExitCode = check.Finish();
        var timeout = new Thread(() =>
        {
            Thread.Sleep(60000);
            Console.WriteLine($"FAILED: no verdict within a minute; the title reads \"{Title()}\"");
            Console.WriteLine("0 passed, 1 failed");
            Environment.Exit(1);
        }) { IsBackground = true };
        timeout.Start();
    }

    static string Title() => Application.OpenForms.Count > 0 ? Application.OpenForms[0]!.Text : "";

    static void WatchTitle(object? sender, EventArgs e)
    {
        string title = Title();
        if (!title.StartsWith("Match") && !title.StartsWith("No match") && !title.StartsWith("0x")) return;
        Application.Idle -= WatchTitle;
        check.That(title.StartsWith("Match, score ") && double.TryParse(title["Match, score ".Length..], out double score) && score > 0,
                   $"the sample enrols, verifies the same finger and shows \"{title}\"");
        Application.OpenForms[0]!.Close();
    }
}
