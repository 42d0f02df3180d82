namespace tavlayer.Hosts;

// The errors the controls raise themselves, as a host sees them.
static class ControlErrors
{
    public const int ObjectNotSet = unchecked((int)0x800A005B);
    public const string ObjectNotSetText = "Object variable or With block variable not set";
    public const int Overflow = unchecked((int)0x800A0006);
    public const string OverflowText = "Overflow";
    // What a .NET OverflowException carries, whatever code it was made from.
    public const int DotNetOverflow = unchecked((int)0x80131516);
}
