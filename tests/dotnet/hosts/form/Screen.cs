using System.Runtime.InteropServices;

namespace tavlayer.Hosts;

// Pixels as the control's window shows them on the screen, read from the
// window's own DC: DrawToBitmap and PrintWindow ask the control to print
// itself, which it does not, and with Wine's null display driver the desktop's
// DC has no pixels to give.
static class ScreenPixels
{
    [DllImport("user32.dll")] static extern IntPtr GetDC(IntPtr window);
    [DllImport("user32.dll")] static extern int ReleaseDC(IntPtr window, IntPtr dc);
    [DllImport("gdi32.dll")] static extern uint GetPixel(IntPtr dc, int x, int y);

    // The colour at a point of a control's client area, as 0x00BBGGRR, once
    // everything waiting to be painted is painted.
    public static uint At(Control control, Point inside)
    {
        control.FindForm()?.Update();
        var own = GetDC(control.Handle);
        try { return GetPixel(own, inside.X, inside.Y); }
        finally { ReleaseDC(control.Handle, own); }
    }

    public static uint Colour(Color c) => (uint)(c.R | c.G << 8 | c.B << 16);
}
