' Script variables of every subtype passed by reference to the controls'
' typed parameters, against the registered library and the simulated SDK
' (whose comparison answers a match with the score 12.75). The score Compare
' writes arrives as a Double whatever the variable held; every variable a
' member only reads keeps its subtype and value, whatever the call answered.
' Prints one line per failed check and "N passed, N failed" last; quits with
' the number of failures (cscript itself says nothing about a script error).
Option Explicit
On Error Resume Next

'#include check_harness.vbs

' The same subtype and the same value (Null equals nothing, not even Null).
Function Same(a, b)
    Same = False
    If VarType(a) <> VarType(b) Then Exit Function
    If IsNull(a) Then
        Same = True
    Else
        Same = (a = b)
    End If
End Function

Dim held
held = Array(Empty, Null, 0, CLng(0), CByte(0), CSng(0), CDbl(0), 2.6, CCur(1.5), _
             DateSerial(2024, 5, 17) + TimeSerial(12, 0, 0), "", "0", "text", True)

Dim sim, ver, blank, reg, stored, level, score, verdict, number, i, what, variable
Set sim = CreateObject("tavsim.Controller")
sim.Reset
Set ver = CreateObject("tavlayer.VerTav")
ver.Create
ver.Run
sim.RaiseSampleReady
sim.RaiseSampleQuality 0
sim.RaiseDone 3
stored = sim.TemplateHex(3)
level = 5
Check "the capture went without error", Err.Number = 0

' The score replaces whatever the variable held, and the verdict comes back.
For i = 0 To UBound(held)
    what = "a score variable holding " & TypeName(held(i)) & " " & CStr(held(i) & "")
    score = held(i)
    verdict = Empty
    sim.SetCompareResult -1, 12.75
    Err.Clear
    verdict = ver.Compare(stored, score, level)
    Check what & " gets the verdict (error " & Err.Number & ")", Err.Number = 0 And verdict = 1
    Check what & " comes back as the Double 12.75 (" & TypeName(score) & " " & score & ")", _
          VarType(score) = vbDouble And score = 12.75
Next

' The variables Compare only reads.
For i = 0 To UBound(held)
    variable = held(i)
    sim.SetCompareResult -1, 12.75
    Err.Clear
    verdict = ver.Compare(variable, score, level)
    Check "Compare leaves a template text variable holding " & TypeName(held(i)) & " alone", Same(variable, held(i))
    variable = held(i)
    sim.SetCompareResult -1, 12.75
    Err.Clear
    verdict = ver.Compare(stored, score, variable)
    Check "Compare leaves a level variable holding " & TypeName(held(i)) & " alone", Same(variable, held(i))
    variable = held(i)
    Err.Clear
    ver.SetTemplate variable
    Check "SetTemplate leaves a variable holding " & TypeName(held(i)) & " alone", Same(variable, held(i))
Next

' SaveImage on a control that shows no sample: it writes no file, whatever the path.
Set blank = CreateObject("tavlayer.VerTav")
For i = 0 To UBound(held)
    variable = held(i)
    Err.Clear
    blank.SaveImage variable
    Check "SaveImage leaves a variable holding " & TypeName(held(i)) & " alone", Same(variable, held(i))
Next
Set blank = Nothing

Set reg = CreateObject("tavlayer.RegTav")
reg.Create
For i = 0 To UBound(held)
    variable = held(i)
    Err.Clear
    reg.SetPriority variable
    Check "SetPriority leaves a variable holding " & TypeName(held(i)) & " alone", Same(variable, held(i))
Next
variable = 2.6
sim.ClearLog
Err.Clear
reg.SetPriority variable
Check "SetPriority 2.6 gives the SDK 3 and keeps 2.6", Err.Number = 0 And Logged(sim, "Priority 3 hwnd:0x0") _
      And Same(variable, 2.6)
Set reg = Nothing

' One variable for the level and the score: the SDK gets the level, the host the score.
variable = 7
sim.ClearLog
sim.SetCompareResult -1, 12.75
Err.Clear
verdict = ver.Compare(stored, variable, variable)
Check "one variable for both gives the SDK the level 7", Err.Number = 0 And Logged(sim, "SecurityLevel VT_R8:7")
Check "and takes the score 12.75", VarType(variable) = vbDouble And variable = 12.75

' A score passed by value has nowhere to go: the call still answers.
score = "kept"
verdict = Empty
sim.SetCompareResult -1, 12.75
Err.Clear
verdict = ver.Compare(stored, (score), level)
Check "a score in parentheses gets the verdict", Err.Number = 0 And verdict = 1
Check "and its variable keeps what it held", Same(score, "kept")
verdict = Empty
sim.SetCompareResult -1, 12.75
Err.Clear
verdict = ver.Compare(stored, 0, level)
Check "a literal score gets the verdict", Err.Number = 0 And verdict = 1

' A Compare that fails writes nothing.
score = "kept"
Err.Clear
verdict = ver.Compare(String(65535, "A"), score, level)
number = Err.Number
Check "a text over the codec's limit overflows (6)", number = 6
Check "and leaves the score variable as it was", Same(score, "kept")

' A host's Compare line as the README's examples write it.
Dim message
score = 0
level = 5
sim.SetCompareResult -1, 12.75
Err.Clear
If ver.Compare(stored, score, level) = 1 Then
    message = "Match, score " & score
Else
    message = "No match"
End If
Check "a host's Compare line says the exact score (" & message & ")", Err.Number = 0 And message = "Match, score 12.75"

Err.Clear
Set ver = Nothing
Check "releasing the controls releases every SDK object", Err.Number = 0 And sim.LiveObjects = 0
sim.Reset

Finish
