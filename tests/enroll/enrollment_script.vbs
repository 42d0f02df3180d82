' One whole enrollment on the registered RegTav, late-bound as a script host
' drives it, with the simulated SDK's controller standing in for the reader.
' Scripts receive no events here, so the controller raises the SDK's events
' and the script reads the template once the SDK's Done has returned.
' Prints one line per failed check and "N passed, N failed" last; quits with
' the number of failures (cscript itself says nothing about a script error).
Option Explicit

'#include check_harness.vbs

Dim sim, ctl, priority, i, first, guid, number
Set sim = CreateObject("tavsim.Controller")
sim.Reset
Set ctl = CreateObject("tavlayer.RegTav")
Check "a new control has no template", ctl.GetTemplate = ""

' Nothing to run before Create.
On Error Resume Next
ctl.Run
number = Err.Number
On Error GoTo 0
Check "Run before Create fails with object not set (91)", number = 91

ctl.Create
Check "Create makes an enrollment operation", Logged(sim, "CreateEnrollmentOp")

' By reference from a script; without a window the handle is 0.
sim.ClearLog
priority = 2
ctl.SetPriority priority
Check "SetPriority leaves the variable alone", priority = 2
Check "SetPriority passes priority and handle 0", Logged(sim, "Priority 2 hwnd:0x0")
priority = 9
ctl.SetPriority priority
Check "SetPriority 9 reaches no SDK call", Not Logged(sim, "Priority 9 hwnd:0x0")

ctl.Run
Check "Run starts with the argument left out", Logged(sim, "Start VT_ERROR:0x80020004")

' A bad sample, then four good ones, then the template.
sim.RaiseSampleReady
sim.RaiseSampleQuality 3
For i = 1 To 4
    sim.RaiseSampleReady
    sim.RaiseSampleQuality 0
Next
Check "each sample was sized for a box of 121 x 177 pixels", Logged(sim, "PictureWidth VT_R4:121") And Logged(sim, "PictureHeight VT_R4:177")
sim.ClearLog
sim.RaiseDone 7
Check "the template was exported", Logged(sim, "Export VT_BYREF|VT_VARIANT:VT_EMPTY")
Check "GetTemplate gives the template's text", ctl.GetTemplate = sim.TemplateHex(7)
first = ctl.GetTemplate
Check "the text is two digits per byte", Len(first) > 0 And Len(first) Mod 2 = 0

' The next enrollment keeps the text until its own Done.
ctl.Remove
Check "Remove keeps the template", ctl.GetTemplate = first
ctl.Create
ctl.Run
For i = 1 To 4
    sim.RaiseSampleReady
    sim.RaiseSampleQuality 0
Next
Check "the first text stands until the next Done", ctl.GetTemplate = first
sim.RaiseDone 8
Check "the second Done replaces it", ctl.GetTemplate = sim.TemplateHex(8)
Check "different fingers give different texts", ctl.GetTemplate <> first

' The readers attached now.
guid = "6F1D3B0C-8A52-4E77-9B61-2C0D4E5F6A7B"
sim.AddReader "{" & guid & "}"
sim.AddReader "xA"
Check "GetDeviceSerial joins the readers' entries", ctl.GetDeviceSerial = guid & "|A"

Set ctl = Nothing
Check "releasing the control releases every SDK object", sim.LiveObjects = 0
sim.Reset

Finish
