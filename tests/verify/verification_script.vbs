' One capture and two comparisons on the registered VerTav, late-bound as a
' script host drives it, with the simulated SDK's controller standing in for
' the reader. Scripts receive no events here, so the controller raises the
' SDK's Done and the script compares once it has returned.
' Prints one line per failed check and "N passed, N failed" last; quits with
' the number of failures (cscript itself says nothing about a script error).
Option Explicit

'#include check_harness.vbs

Dim sim, ctl, number, stored, other, level, score, missScore, verdict, big, untouched
Dim fso, path
Set sim = CreateObject("tavsim.Controller")
sim.Reset
Set ctl = CreateObject("tavlayer.VerTav")
Check "a new control answers no match", ctl.Results = 0

On Error Resume Next
ctl.Run
number = Err.Number
On Error GoTo 0
Check "Run before Create fails with object not set (91)", number = 91

ctl.Create
Check "Create makes a capture operation", Logged(sim, "CreateVerifyCaptureOp")
sim.ClearLog
ctl.SetPriority = 2
Check "SetPriority passes priority and handle 0", Logged(sim, "Priority 2 hwnd:0x0")
ctl.Run
Check "Run starts with the argument left out", Logged(sim, "Start VT_ERROR:0x80020004")

' The finger on the reader: one poor sample, one good one, then its template.
sim.RaiseSampleReady
sim.RaiseSampleQuality 2
sim.RaiseSampleReady
sim.RaiseSampleQuality 0
Check "each sample was sized for a box of 113 x 177 pixels", Logged(sim, "PictureWidth VT_R4:113") And Logged(sim, "PictureHeight VT_R4:177")
sim.RaiseDone 3

' The same finger, stored as text at enrollment.
stored = sim.TemplateHex(3)
level = 7
score = -1
sim.ClearLog
verdict = ctl.Compare(stored, score, level)
Check "the same finger matches", verdict = 1
Check "the match has a score", score > 0
Check "the level reached the SDK as a double", Logged(sim, "SecurityLevel VT_R8:7")
Check "Compare leaves the text and the level alone", stored = sim.TemplateHex(3) And level = 7
Check "Results repeats the match", ctl.Results = 1

' Another finger.
other = sim.TemplateHex(4)
missScore = -1
verdict = ctl.Compare(other, missScore, level)
Check "another finger does not match", verdict = 0
Check "a miss still writes its score, lower than the match's", missScore >= 0 And missScore < score
Check "Results repeats the miss", ctl.Results = 0
Check "the matcher is made once", InStr(Mid(sim.Log, InStr(sim.Log, "CreateMatcher") + 1), "CreateMatcher") = 0

' A text over the codec's limit fails before any SDK call.
big = String(65535, "A")
untouched = 4242.5
sim.ClearLog
On Error Resume Next
verdict = ctl.Compare(big, untouched, level)
number = Err.Number
On Error GoTo 0
Check "a text of 65,535 characters overflows (6)", number = 6
Check "the failed Compare left the score alone", untouched = 4242.5
Check "and asked nothing of the SDK", sim.Log = ""
Check "Results still answers the last comparison", ctl.Results = 0

' The sample shown in the box, saved as a file.
Set fso = CreateObject("Scripting.FileSystemObject")
path = fso.BuildPath(fso.GetSpecialFolder(2), "tav-verification-script.bmp")
If fso.FileExists(path) Then fso.DeleteFile path
ctl.SaveImage path
Check "SaveImage wrote the file", fso.FileExists(path)
If fso.FileExists(path) Then
    Check "a 24-bit BMP of 113 x 177 pixels", fso.GetFile(path).Size = 54 + 340 * 177
    fso.DeleteFile path
End If

' Remove keeps the captured finger.
ctl.Remove
score = -1
Check "after Remove the same finger still matches", ctl.Compare(stored, score, level) = 1

Set ctl = Nothing
Check "releasing the control releases every SDK object", sim.LiveObjects = 0
sim.Reset

Finish
