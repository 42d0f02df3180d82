using System.Runtime.InteropServices;
using System.Text;

namespace tavlayer.Hosts;

// Watches for message boxes of this process from a thread of its own, writes
// down the text of each and closes it: nothing in these hosts should show one,
// and a box nobody answers would stop the program.
sealed class Boxes : IDisposable
{
    delegate bool EnumProc(IntPtr window, IntPtr data);
    [DllImport("user32.dll")] static extern bool EnumWindows(EnumProc proc, IntPtr data);
    [DllImport("user32.dll")] static extern uint GetWindowThreadProcessId(IntPtr window, out uint process);
    [DllImport("user32.dll", CharSet = CharSet.Unicode)] static extern int GetClassName(IntPtr window, StringBuilder name, int size);
    [DllImport("user32.dll", CharSet = CharSet.Unicode)] static extern int GetDlgItemText(IntPtr box, int id, StringBuilder text, int size);
    [DllImport("user32.dll")] static extern bool IsWindowVisible(IntPtr window);
    [DllImport("user32.dll")] static extern bool PostMessage(IntPtr window, uint message, IntPtr w, IntPtr l);

    readonly List<string> seen = new();
    readonly Thread thread;
    volatile bool stop;

    public Boxes()
    {
        thread = new Thread(Watch) { IsBackground = true };
        thread.Start();
    }

    // The texts of the boxes closed so far, and forgets them.
    public string[] Take()
    {
        lock (seen)
        {
            var texts = seen.ToArray();
            seen.Clear();
            return texts;
        }
    }

    void Watch()
    {
        uint self = (uint)Environment.ProcessId;
        var closed = new HashSet<IntPtr>();
        while (!stop)
        {
            EnumWindows((window, _) =>
            {
                GetWindowThreadProcessId(window, out uint process);
                var name = new StringBuilder(64);
                GetClassName(window, name, name.Capacity);
                if (process == self && name.ToString() == "#32770" && IsWindowVisible(window) && closed.Add(window))
                {
                    var text = new StringBuilder(512);
                    GetDlgItemText(window, 0xFFFF, text, text.Capacity);
                    lock (seen) seen.Add(text.ToString());
                    Console.WriteLine($"a message box: \"{text}\"");
                    PostMessage(window, 0x0111 /* WM_COMMAND */, (IntPtr)1 /* IDOK */, IntPtr.Zero);
                }
                return true;
            }, IntPtr.Zero);
            Thread.Sleep(50);
        }
    }

    public void Dispose()
    {
        stop = true;
        thread.Join();
    }
}
