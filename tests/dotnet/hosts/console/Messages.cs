using System.Runtime.InteropServices;

namespace tavlayer.Hosts;

// The thread's message loop, run by hand: the reader plays its events on it.
static class Messages
{
    [StructLayout(LayoutKind.Sequential)]
    struct Msg
    {
        public IntPtr window;
        public uint message;
        public IntPtr w, l;
        public uint time;
        public int x, y;
    }

    [DllImport("user32.dll")] static extern bool PeekMessage(out Msg msg, IntPtr window, uint min, uint max, uint remove);
    [DllImport("user32.dll")] static extern bool TranslateMessage(ref Msg msg);
    [DllImport("user32.dll")] static extern IntPtr DispatchMessage(ref Msg msg);

    public static bool PumpUntil(Func<bool> condition, int milliseconds = 10000)
    {
        var clock = System.Diagnostics.Stopwatch.StartNew();
        while (!condition() && clock.ElapsedMilliseconds < milliseconds)
        {
            while (PeekMessage(out var msg, IntPtr.Zero, 0, 0, 1 /* PM_REMOVE */))
            {
                TranslateMessage(ref msg);
                DispatchMessage(ref msg);
            }
            Thread.Sleep(5);
        }
        return condition();
    }
}
