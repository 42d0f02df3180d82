using tavlayer.WinForms;

namespace tavlayer.Hosts;

// A form as a host developer makes one: both controls at their natural size
// (96 pixels per inch), their Done counted as .NET events.
sealed class TwoControls : Form
{
    public readonly AxRegTav Enrol = new() { Left = 8, Top = 8, Width = 546, Height = 251 };
    public readonly AxVerTav Verify = new() { Left = 562, Top = 8, Width = 130, Height = 253 };
    public int EnrolDone, VerifyDone;

    public TwoControls()
    {
        Text = "tavlayer on a WinForms form";
        StartPosition = FormStartPosition.Manual;
        Location = new Point(0, 0);
        ClientSize = new Size(700, 270);
        Controls.Add(Enrol);
        Controls.Add(Verify);
        Enrol.Done += (s, e) => EnrolDone++;
        Verify.Done += (s, e) => VerifyDone++;
    }

    // Lets the form's thread run (the reader plays on it) until the condition holds.
    public static bool PumpUntil(Func<bool> condition, int milliseconds = 10000)
    {
        var clock = System.Diagnostics.Stopwatch.StartNew();
        while (!condition() && clock.ElapsedMilliseconds < milliseconds)
        {
            Application.DoEvents();
            Thread.Sleep(5);
        }
        Application.DoEvents();
        return condition();
    }
}
