namespace tavlayer.Hosts;

// The virtual reader's controller, in process and late-bound: what the reader
// plays next, what it answers, and how many of its objects are alive.
sealed class Reader
{
    // Error codes and texts the virtual reader answers with.
    public const int NotATemplate = unchecked((int)0x80040302);
    public const string NotATemplateText = "The bytes are not a fingerprint template";

    // The controller's class (its ProgID is tavsim.Controller).
    static readonly Guid ControllerClass = new("6D2A70AA-EA15-4793-B440-2BE7C1C2D2C9");

    readonly dynamic controller;

    public Reader()
    {
        var type = Type.GetTypeFromCLSID(ControllerClass, null, throwOnError: true)!;
        controller = Activator.CreateInstance(type)!;
        controller.Reset();
        controller.AutoPlayPause(20);
    }

    // After each start call the reader plays this ("q0 q0 done:7").
    public void Plays(string script) => controller.AutoPlay(script);

    public bool Playing => controller.Playing;

    public int LiveObjects => controller.LiveObjects;

    public string TemplateHex(int finger) => controller.TemplateHex(finger);

    public void AddReader(string serial) => controller.AddReader(serial);

    // The next comparison answers this verdict (-1 a match) and score.
    public void NextCompare(short verdict, double score) => controller.SetCompareResult(verdict, score);
}
