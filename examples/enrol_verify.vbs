' Enrols a finger with RegTav, verifies it with VerTav, and prints the
' template's length, the verdict and the score.
' Windows (the 32-bit library needs the 32-bit script host):
'   %SystemRoot%\SysWOW64\cscript.exe //nologo enrol_verify.vbs
Option Explicit

Const Patience = 120   ' seconds to wait for a finger
Const Level = 5        ' the SDK's security level, passed on as it is
Dim heard, reg, ver, stored, score, verdict

Set reg = MakeControl("tavlayer.RegTav", "reg_")
Set ver = MakeControl("tavlayer.VerTav", "ver_")

WScript.Echo "Put the same finger on the reader four times."
heard = False
reg.Create
reg.Run
WaitForDone "enrollment"
stored = reg.GetTemplate   ' TemplateText: keep it, e.g. in a text column
WScript.Echo "Template: " & Len(stored) & " characters"

WScript.Echo "Put the finger on the reader once more."
heard = False
ver.Create
ver.Run
WaitForDone "finger"
score = 0
verdict = ver.Compare(stored, score, Level)   ' 1: match, 0: no match
WScript.Echo "Verdict: " & verdict & ", score " & score
reg.Remove
ver.Remove

' The prefix connects the control's events to the Subs named prefix + event.
Function MakeControl(progid, prefix)
    Dim failure
    On Error Resume Next
    Set MakeControl = WScript.CreateObject(progid, prefix)
    failure = Err.Description & " (error " & Err.Number & ", 0x" & Hex(Err.Number) & ")"
    If Err.Number = 0 Then Exit Function
    On Error GoTo 0
    WScript.Echo "Cannot create " & progid & ": " & failure
    WScript.Quit 1
End Function

Sub reg_Done()
    heard = True
End Sub

Sub ver_Done()
    heard = True
End Sub

' WScript.Sleep keeps the messages flowing, so the events arrive meanwhile.
Sub WaitForDone(what)
    Dim waited
    For waited = 1 To Patience * 10
        If heard Then Exit Sub
        WScript.Sleep 100
    Next
    WScript.Echo "No " & what & " within " & Patience & " seconds."
    WScript.Quit 1
End Sub
