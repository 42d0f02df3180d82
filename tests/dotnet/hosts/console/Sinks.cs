using System.Runtime.InteropServices;
using System.Runtime.InteropServices.ComTypes;

namespace tavlayer.Hosts;

// Counts a control's Done, received through its connection point.
[ComVisible(true), ClassInterface(ClassInterfaceType.None)]
public sealed class DoneCounter : __RegTav, __VerTav
{
    public int Count;
    public void Done() => Count++;
}

// One advise on a control's connection point for an event interface, ended on Dispose.
sealed class Connection : IDisposable
{
    readonly IConnectionPoint point;
    readonly int cookie;

    public Connection(object control, Guid events, object sink)
    {
        var container = (IConnectionPointContainer)control;
        container.FindConnectionPoint(ref events, out var found);
        point = found ?? throw new InvalidOperationException($"no connection point for {events}");
        point.Advise(sink, out cookie);
    }

    public void Dispose() => point.Unadvise(cookie);
}
