using System.Runtime.InteropServices;

namespace tavlayer.Hosts;

// Both controls on a WinForms form through tavlayer.Interop.WinForms, the
// virtual reader playing an enrollment and two verifications: the events, the
// results, the errors, the faces on the screen, and twenty forms opened and
// closed with nothing of the reader left alive.
static class Program
{
    // Indicator colours (0x00BBGGRR) and the indicators' centres in each control.
    const uint Red = 0x0000FF, Green = 0x008000;
    static readonly Point[] EnrolDots = { new(64, 200), new(200, 200), new(336, 200), new(472, 200) };
    static readonly Point VerifyDot = new(64, 200);
    static readonly uint Surface = ScreenPixels.Colour(SystemColors.Control);

    [STAThread]
    static int Main()
    {
        Application.EnableVisualStyles();
        Application.SetCompatibleTextRenderingDefault(false);
        var check = new Checks();
        // An exception from an event handler is a failed check, not WinForms' dialog.
        Application.SetUnhandledExceptionMode(UnhandledExceptionMode.CatchException);
        Application.ThreadException += (s, e) => check.That(false, $"an event handler threw {e.Exception}");
        Reader reader;
        try
        {
            reader = new Reader();
        }
        catch (Exception e)
        {
            check.That(false, $"the virtual reader's controller: {e.GetType().Name} 0x{e.HResult:X8}: {e.Message}");
            return check.Finish();
        }
        using var boxes = new Boxes();
        check.Step("an enrollment and two verifications", () => EnrolAndVerify(check, reader));
        check.Step("twenty forms", () => OpenAndClose(check, reader, 20));
        check.Equal("", string.Join(" | ", boxes.Take()), "no message box was shown");
        return check.Finish();
    }

    static string Shown(uint colour) =>
        colour == Red ? "red" : colour == Green ? "green" : colour == Surface ? "hidden" : $"0x{colour:X6}";

    static void Dots(Checks check, Control control, Point[] dots, string[] expected, string when)
    {
        var seen = dots.Select(d => Shown(ScreenPixels.At(control, d))).ToArray();
        check.Equal(string.Join(" ", expected), string.Join(" ", seen), $"{control.GetType().Name}'s indicators {when}");
    }

    static void EnrolAndVerify(Checks check, Reader reader)
    {
        using var form = new TwoControls();
        form.Show();
        Application.DoEvents();
        check.Throws(ControlErrors.ObjectNotSet, ControlErrors.ObjectNotSetText, () => form.Verify.Run(),
                     "VerTav's Run before Create");
        check.Throws(ControlErrors.ObjectNotSet, ControlErrors.ObjectNotSetText, () => form.Enrol.Run(),
                     "RegTav's Run before Create");

        // The enrollment: four good samples, then the template of finger 7.
        reader.Plays("q0 q0 q0 q0 done:7");
        form.Enrol.Create();
        Dots(check, form.Enrol, EnrolDots, new[] { "hidden", "hidden", "hidden", "hidden" }, "after Create");
        form.Enrol.Run();
        Dots(check, form.Enrol, EnrolDots, new[] { "red", "hidden", "hidden", "hidden" }, "after Run");
        check.That(TwoControls.PumpUntil(() => form.EnrolDone > 0), "RegTav's Done arrives as a .NET event");
        check.Equal(1, form.EnrolDone, "RegTav's Done, once");
        Dots(check, form.Enrol, EnrolDots, new[] { "green", "green", "green", "green" }, "after four good samples");
        string stored = form.Enrol.GetTemplate();
        check.That(stored == reader.TemplateHex(7), $"GetTemplate gives the text of finger 7's template ({stored.Length} characters)");

        // The first verification: finger 7 again.
        reader.Plays("q0 done:7");
        form.Verify.Create();
        Dots(check, form.Verify, new[] { VerifyDot }, new[] { "hidden" }, "after Create");
        form.Verify.Run();
        Dots(check, form.Verify, new[] { VerifyDot }, new[] { "red" }, "after Run");
        check.That(TwoControls.PumpUntil(() => form.VerifyDone > 0), "VerTav's Done arrives as a .NET event");
        Dots(check, form.Verify, new[] { VerifyDot }, new[] { "green" }, "after a good sample");
        string text = stored;
        double score = -1, level = 5;
        check.Equal(1, form.Verify.Compare(ref text, ref score, ref level), "the same finger matches");
        check.That(score > 0, $"Compare writes the score into the double passed by ref ({score})");
        double matchScore = score;
        check.That(stored == text, "Compare leaves the text as it was");
        check.Equal(5.0, level, "Compare leaves the level as it was");
        check.Equal(1, form.Verify.Results(), "Results repeats the match");
        reader.NextCompare(-1, 42.25);
        check.Equal(1, form.Verify.Compare(ref text, ref score, ref level), "a prepared match");
        check.Equal(42.25, score, "the reader's score reaches the double passed by ref");

        // The second verification: another finger.
        reader.Plays("q0 done:3");
        form.Verify.Remove();
        form.Verify.Create();
        form.Verify.Run();
        check.That(TwoControls.PumpUntil(() => form.VerifyDone > 1), "the second verification's Done arrives");
        score = -1;
        check.Equal(0, form.Verify.Compare(ref text, ref score, ref level), "another finger does not match");
        check.That(score >= 0 && score < matchScore, $"and its score ({score}) is below the match's ({matchScore})");
        check.Equal(0, form.Verify.Results(), "Results repeats the verdict");

        // Bad input: the control's or the reader's error, and nothing written.
        string none = null!;
        double kept = 11;
        check.Throws(Reader.NotATemplate, Reader.NotATemplateText, () => form.Verify.Compare(ref none, ref kept, ref level),
                     "Compare with a null template text");
        check.Equal(11.0, kept, "the score variable keeps its value after the failed Compare");
        dynamic late = form.Verify.GetOcx()!;
        byte small = 77;
        reader.NextCompare(-1, -3);
        // .NET maps the control's overflow code to its own OverflowException, with
        // its own code and the control's text.
        check.Throws<OverflowException>(ControlErrors.DotNetOverflow, ControlErrors.OverflowText,
                                        () => late.Compare(ref text, ref small, ref level),
                                        "a late-bound Compare into a byte for a negative score");
        check.Equal((byte)77, small, "the byte keeps its value");
        check.Equal(1, form.Verify.Results(), "the comparison itself was made");
        check.Throws(Reader.NotATemplate, Reader.NotATemplateText, () => late.Compare(ref none, ref kept, ref level),
                     "a late-bound Compare with a null template text");
        form.Verify.Remove();
        check.Throws(ControlErrors.ObjectNotSet, ControlErrors.ObjectNotSetText, () => late.Run(),
                     "a late-bound Run after Remove");
        form.Close();
    }

    static void OpenAndClose(Checks check, Reader reader, int times)
    {
        var counts = new List<int>();
        for (int i = 0; i < times; i++)
        {
            using (var form = new TwoControls())
            {
                form.Show();
                reader.Plays("q0 done:2");
                form.Enrol.Create();
                form.Enrol.Run();
                form.Verify.Create();
                form.Verify.Run();
                form.Enrol.GetDeviceSerial();
                TwoControls.PumpUntil(() => form.VerifyDone > 0 && !reader.Playing);
                form.Close();
            }
            Application.DoEvents();
            counts.Add(reader.LiveObjects);
        }
        check.That(counts.All(c => c == 0), $"the reader's live objects after each of {times} forms closed: {string.Join(" ", counts)}");
    }
}
