using System;
using System.Runtime.InteropServices;
using tavlayer;

// A 32-bit program with no form: the plain interop's early-bound calls.
static class Serial
{
    [STAThread]
    static int Main()
    {
        try
        {
            _VerTav verify = new VerTav();
            Console.WriteLine(verify.GetDeviceSerial());
            string stored = "";
            double score = 0, level = 5;
            Console.WriteLine(verify.Compare(ref stored, ref score, ref level));
            return 0;
        }
        catch (COMException error)
        {
            Console.Error.WriteLine("0x" + error.HResult.ToString("X8") + ": " + error.Message);
            return 1;
        }
    }
}
