' The checks the test scripts share. The build puts this file in place of a
' script's line  '#include check_harness.vbs  (Wine's VBScript has no
' ExecuteGlobal); the script counts with Check and ends with Finish, which
' prints "N passed, N failed" and quits with the number of failures: cscript
' itself says nothing about a script error.

Dim passed, failed
passed = 0
failed = 0

Sub Check(what, condition)
    If condition Then
        passed = passed + 1
    Else
        failed = failed + 1
        WScript.Echo "FAIL: " & what
    End If
End Sub

' Whether the simulated SDK's log holds this whole line.
Function Logged(sim, line)
    Logged = InStr(vbLf & sim.Log, vbLf & line & vbLf) > 0
End Function

Sub Finish()
    WScript.Echo passed & " passed, " & failed & " failed"
    WScript.Quit failed
End Sub
