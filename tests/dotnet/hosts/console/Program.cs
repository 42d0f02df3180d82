using System.Runtime.InteropServices;

namespace tavlayer.Hosts;

// A 32-bit console program using the plain interop types with no container:
// the reader list, an enrollment and a verification with the events through
// the connection points, Compare, and the errors as COMException.
static class Program
{
    const int ClassNotRegistered = unchecked((int)0x80040154);
    const string ClassNotRegisteredText = "Retrieving the COM class factory for component with CLSID " +
        "{26552831-4D05-4ED3-B9F4-5D28FD32A0FD} failed due to the following error: 80040154 0x80040154 (REGDB_E_CLASSNOTREG).";

    // With --unregistered: the library is neither registered nor described by
    // a manifest beside the program, and creating a control must say so.
    [STAThread]
    static int Main(string[] arguments)
    {
        var check = new Checks();
        // Whatever goes wrong is a failed check: an exception that escaped would
        // leave the process to Wine's crash handling.
        try
        {
            return Run(check, arguments);
        }
        catch (Exception e)
        {
            check.That(false, $"{e.GetType().Name} 0x{e.HResult:X8}: {e.Message}");
            return check.Finish();
        }
    }

    static int Run(Checks check, string[] arguments)
    {
        if (arguments.Contains("--unregistered"))
        {
            check.Throws(ClassNotRegistered, ClassNotRegisteredText, () => new RegTav(), "new RegTav() with nothing registered");
            return check.Finish();
        }
        var reader = new Reader();
        using var boxes = new Boxes();
        check.Step("reader serials", () => Serials(check, reader));
        check.Step("an enrollment and a verification", () => EnrolAndVerify(check, reader));
        GC.Collect();
        GC.WaitForPendingFinalizers();
        check.Equal(0, reader.LiveObjects, "the reader's live objects once the controls are released");
        check.Equal("", string.Join(" | ", boxes.Take()), "no message box was shown");
        return check.Finish();
    }

    static void Serials(Checks check, Reader reader)
    {
        RegTav enrol = new RegTav();
        check.Equal("", enrol.GetDeviceSerial(), "no reader attached: an empty serial text");
        reader.AddReader("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
        reader.AddReader("XA100-0001");
        check.Equal("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0|A100-0001", enrol.GetDeviceSerial(),
                    "two readers: the serials, the first without braces, joined by |");
        Marshal.FinalReleaseComObject(enrol);
    }

    static void EnrolAndVerify(Checks check, Reader reader)
    {
        RegTav enrol = new RegTav();
        VerTav verify = new VerTav();
        var enrolDone = new DoneCounter();
        var verifyDone = new DoneCounter();
        using (new Connection(enrol, typeof(__RegTav).GUID, enrolDone))
        using (new Connection(verify, typeof(__VerTav).GUID, verifyDone))
        {
            check.Throws(ControlErrors.ObjectNotSet, ControlErrors.ObjectNotSetText, () => verify.Run(), "Run before Create");

            reader.Plays("q0 q0 q0 q0 done:7");
            enrol.Create();
            enrol.Run();
            check.That(Messages.PumpUntil(() => enrolDone.Count > 0), "RegTav's Done arrives at the connected sink");
            string stored = enrol.GetTemplate();
            check.That(stored == reader.TemplateHex(7), $"GetTemplate gives finger 7's template ({stored.Length} characters)");

            reader.Plays("q0 done:7");
            verify.Create();
            verify.Run();
            check.That(Messages.PumpUntil(() => verifyDone.Count > 0), "VerTav's Done arrives at the connected sink");
            string text = stored;
            double score = -1, level = 5;
            check.Equal(1, verify.Compare(ref text, ref score, ref level), "the same finger matches");
            check.That(score > 0, $"the score is written into the double passed by ref ({score})");
            reader.NextCompare(0, 2.5);
            check.Equal(0, verify.Compare(ref text, ref score, ref level), "a prepared miss");
            check.Equal(2.5, score, "its score");
            check.Equal(0, verify.Results(), "Results repeats the miss");

            string none = null!;
            double kept = 11;
            check.Throws(Reader.NotATemplate, Reader.NotATemplateText, () => verify.Compare(ref none, ref kept, ref level),
                         "Compare with a null template text");
            check.Equal(11.0, kept, "the score keeps its value");
            dynamic late = verify;
            byte small = 77;
            reader.NextCompare(-1, -3);
            check.Throws<OverflowException>(ControlErrors.DotNetOverflow, ControlErrors.OverflowText,
                                            () => late.Compare(ref text, ref small, ref level),
                                            "a late-bound Compare into a byte for a negative score");
            check.Equal((byte)77, small, "the byte keeps its value");
            check.Equal(1, verify.Results(), "the comparison itself was made");
            enrol.Remove();
            verify.Remove();
        }
        Marshal.FinalReleaseComObject(enrol);
        Marshal.FinalReleaseComObject(verify);
    }
}
