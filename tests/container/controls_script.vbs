' Both controls as a script host meets them: created by programmatic
' identifier (the library registered in the build's prefix), called late bound
' with script variables passed by reference. cscript reports nothing when a
' script fails, so the script counts its own results and prints them last.
Option Explicit
On Error Resume Next

Dim passed, failed
passed = 0
failed = 0

Sub Check(what, condition)
    If condition Then
        passed = passed + 1
    Else
        failed = failed + 1
        WScript.Echo "failed: " & what & " (error " & Hex(Err.Number) & " " & Err.Description & ")"
    End If
End Sub

' The call got as far as the control's own member: it succeeded, or the
' member itself reported a failure (not the dispatch layer refusing it).
Function ReachedTheMember()
    ReachedTheMember = (Err.Number = 0) Or (Err.Source = "tavlayer" And Err.Number <> &H80020005)
End Function

' The arguments were taken: whatever the member answered, the call was not
' refused for a type mismatch or a wrong count.
Function ArgumentsTaken()
    ArgumentsTaken = Err.Number <> 13 And Err.Number <> 450 And Err.Number <> &H80020005 And Err.Number <> &H8002000E
End Function

Const wrong_number_of_arguments = 450
Const no_such_member = 438

Dim reg, ver
Err.Clear
Set reg = CreateObject("tavlayer.RegTav")
Check "RegTav is made by its programmatic identifier", Err.Number = 0 And IsObject(reg)
Err.Clear
Set ver = CreateObject("tavlayer.VerTav")
Check "VerTav is made by its programmatic identifier", Err.Number = 0 And IsObject(ver)

' A variable passed to SetPriority's long by reference.
Dim priority
priority = 0
Err.Clear
reg.SetPriority priority
Check "RegTav.SetPriority takes a script variable by reference", ReachedTheMember()
Check "the variable keeps its value", priority = 0 And VarType(priority) = vbInteger

' Strings and doubles by reference.
Dim regtemp, mscore, slevel, verdict
regtemp = "0A0B"
mscore = 0
slevel = 5
Err.Clear
verdict = ver.Compare(regtemp, mscore, slevel)
Check "VerTav.Compare takes three script variables by reference", ArgumentsTaken()
Check "the template text variable keeps its text", regtemp = "0A0B"
Check "the security level variable keeps its value", slevel = 5

Dim hex
hex = "00FF"
Err.Clear
ver.SetTemplate hex
Check "VerTav.SetTemplate takes a string variable by reference", ReachedTheMember()
Check "the string variable keeps its text", hex = "00FF"

Dim path
path = "C:\no such folder\sample.bmp"
Err.Clear
ver.SaveImage path
Check "VerTav.SaveImage takes a string variable by reference", ReachedTheMember()
Check "the path variable keeps its text", path = "C:\no such folder\sample.bmp"

' What the dispatch layer refuses, as a script sees it.
Err.Clear
reg.Create 1
Check "an argument too many is the wrong number of arguments", Err.Number = wrong_number_of_arguments
Err.Clear
reg.NoSuchMember
Check "an unknown name is an unsupported member", Err.Number = no_such_member

Err.Clear
Set reg = Nothing
Set ver = Nothing
Check "both controls are released", Err.Number = 0

WScript.Echo passed & " passed, " & failed & " failed"
WScript.Quit failed
