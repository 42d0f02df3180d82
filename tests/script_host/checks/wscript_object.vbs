' The test script host's WScript object from VBScript, run as
'   script_host.exe wscript_object.vbs first "second argument"
' One line per failure, "N passed, N failed" last, then Quit with the failures.
Option Explicit
Dim passed, failed, heard, sim, ver, started, i
passed = 0
failed = 0

Sub Check(what, condition)
    If condition Then
        passed = passed + 1
    Else
        failed = failed + 1
        WScript.Echo "FAILED: " & what
    End If
End Sub

Sub v_Done()
    heard = heard + 1
End Sub

' Runs the messages until `count` Done events were heard, for five seconds at most.
Sub WaitFor(count)
    For i = 1 To 100
        If heard >= count Then Exit Sub
        WScript.Sleep 50
    Next
End Sub

WScript.Echo "echo:", "a", 1, True
Check "Arguments.Count counts the script's arguments", WScript.Arguments.Count = 2
Check "Arguments(0) is the first", WScript.Arguments(0) = "first"
Check "Arguments.Item(1) keeps its blank", WScript.Arguments.Item(1) = "second argument"
Check "ScriptName is the file's name", WScript.ScriptName = "wscript_object.vbs"

On Error Resume Next
Dim missing
Set missing = WScript.CreateObject("tavlayer.NoSuchControl")
Check "CreateObject of an unknown name fails, naming it", Err.Number <> 0 And InStr(Err.Description, "tavlayer.NoSuchControl") > 0
Err.Clear
Set missing = WScript.CreateObject("tavsim.Controller", "c_")
Check "CreateObject with a prefix fails for an object that names no events", Err.Number <> 0
Err.Clear
On Error GoTo 0

started = Timer
WScript.Sleep 200
Check "Sleep lets the time pass", Timer - started >= 0.15

Set sim = CreateObject("tavsim.Controller")
sim.Reset
sim.AutoPlayPause 20
Set ver = CreateObject("tavlayer.VerTav")
heard = 0
WScript.ConnectObject ver, "v_"
sim.AutoPlay "q0 done:7"
ver.Create
ver.Run
WaitFor 1
Check "ConnectObject: Done reaches the procedure named by the prefix while the script sleeps", heard = 1

WScript.DisconnectObject ver
sim.AutoPlay "q0 done:7"
ver.Run
For i = 1 To 100
    If Not sim.Playing Then Exit For
    WScript.Sleep 50
Next
WScript.Sleep 100
Check "DisconnectObject: no further Done reaches the script", heard = 1
sim.AutoPlay ""
ver.Remove
Set ver = Nothing
sim.Reset

WScript.Echo passed & " passed, " & failed & " failed"
WScript.Quit failed
WScript.Echo "FAILED: the script went on after Quit"
