using System.Runtime.InteropServices;

namespace tavlayer.Hosts;

// Counts what a host program checked; the last line it prints is the verdict
// ctest reads ("N passed, N failed").
sealed class Checks
{
    int passed, failed;

    public void That(bool condition, string what)
    {
        if (condition) passed++;
        else failed++;
        Console.WriteLine((condition ? "ok: " : "FAILED: ") + what);
    }

    public void Equal<T>(T expected, T actual, string what) =>
        That(EqualityComparer<T>.Default.Equals(expected, actual), $"{what} (expected {expected}, got {actual})");

    // The call fails with this HRESULT and this message, as a COMException.
    public void Throws(int hresult, string message, Action call, string what) =>
        Throws<COMException>(hresult, message, call, what);

    public void Throws<E>(int hresult, string message, Action call, string what) where E : Exception
    {
        try
        {
            call();
            That(false, $"{what}: no exception");
        }
        catch (Exception e) when (e.GetType() == typeof(E))
        {
            That(e.HResult == hresult && e.Message == message,
                 $"{what}: {typeof(E).Name} 0x{e.HResult:X8} \"{e.Message}\" (expected 0x{hresult:X8} \"{message}\")");
        }
        catch (Exception e)
        {
            That(false, $"{what}: {e.GetType().Name} 0x{e.HResult:X8} instead of {typeof(E).Name}: {e.Message}");
        }
    }

    // An unexpected exception counts as a failure, and the program goes on.
    public void Step(string what, Action step)
    {
        try
        {
            step();
        }
        catch (Exception e)
        {
            That(false, $"{what}: {e.GetType().Name} 0x{e.HResult:X8}: {e.Message}");
        }
    }

    public int Finish()
    {
        Console.WriteLine($"{passed} passed, {failed} failed");
        return failed == 0 && passed > 0 ? 0 : 1;
    }
}
