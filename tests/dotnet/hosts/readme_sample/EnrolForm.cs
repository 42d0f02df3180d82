using System.Runtime.InteropServices;
using tavlayer.WinForms;

// Enrols a finger, then verifies it against the template just stored.
sealed class EnrolForm : Form
{
    readonly AxRegTav enrol = new() { Left = 8, Top = 8, Width = 546, Height = 251 };
    readonly AxVerTav verify = new() { Left = 562, Top = 8, Width = 130, Height = 253 };
    string stored = "";

    public EnrolForm()
    {
        ClientSize = new Size(700, 270);
        Controls.Add(enrol);
        Controls.Add(verify);
        enrol.Done += (s, e) =>
        {
            stored = enrol.GetTemplate();   // keep it in your database
            verify.Create();
            verify.Run();
        };
        verify.Done += (s, e) =>
        {
            string text = stored;
            double score = 0, level = 5;
            Text = verify.Compare(ref text, ref score, ref level) == 1 ? $"Match, score {score}" : "No match";
        };
        Load += (s, e) =>
        {
            try
            {
                enrol.Create();
                enrol.Run();
            }
            catch (COMException error)
            {
                Text = $"0x{error.HResult:X8}: {error.Message}";
            }
        };
    }

    [STAThread]
    static void Main()
    {
        Application.EnableVisualStyles();
        Application.SetCompatibleTextRenderingDefault(false);
        Application.Run(new EnrolForm());
    }
}
