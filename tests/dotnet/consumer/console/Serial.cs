using System;
using System.Runtime.InteropServices;
using System.Runtime.InteropServices.ComTypes;
using tavlayer;

// A 32-bit program with no form: the plain interop's early-bound calls, and
// Done through the control's connection point (as docs/dotnet.md shows it).
static class Serial
{
    [ComVisible(true), ClassInterface(ClassInterfaceType.None)]
    public sealed class VerifyEvents : __VerTav
    {
        public bool Done { get; private set; }
        void __VerTav.Done() => Done = true;
    }

    [STAThread]
    static int Main()
    {
        try
        {
            _VerTav verify = new VerTav();
            Console.WriteLine(verify.GetDeviceSerial());
            var container = (IConnectionPointContainer)verify;
            var iid = typeof(__VerTav).GUID;
            container.FindConnectionPoint(ref iid, out var point);
            var events = new VerifyEvents();
            point.Advise(events, out int cookie);
            verify.Create();
            verify.Run();
            string stored = "";
            double score = 0, level = 5;
            Console.WriteLine(verify.Compare(ref stored, ref score, ref level));
            point.Unadvise(cookie);
            return 0;
        }
        catch (COMException error)
        {
            Console.Error.WriteLine("0x" + error.HResult.ToString("X8") + ": " + error.Message);
            return 1;
        }
    }
}
