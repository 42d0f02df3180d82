' Drives the simulated SDK's controller late-bound, as a script host does.
' Prints one line per failed check and "N passed, N failed" last; quits with
' the number of failures (cscript itself says nothing about a script error).
Option Explicit

'#include check_harness.vbs

Function LogLines(c)
    Dim text
    text = c.Log
    If Len(text) > 0 Then text = Left(text, Len(text) - 1)
    LogLines = Split(text, vbLf)
End Function

' The log as one line of comma-separated calls (Wine's VBScript has no Join).
Function Calls(c)
    Dim lines, i
    lines = LogLines(c)
    Calls = ""
    For i = 0 To UBound(lines)
        If i > 0 Then Calls = Calls & ","
        Calls = Calls & lines(i)
    Next
End Function

Function IsHex(text)
    Dim i, ch
    IsHex = Len(text) > 0
    For i = 1 To Len(text)
        ch = Mid(text, i, 1)
        If InStr("0123456789ABCDEF", ch) = 0 Then IsHex = False
    Next
End Function

Dim c, lines, list, reader, serials, t, bytes, exported, op, sample, picture, number, description
Set c = CreateObject("tavsim.Controller")
c.Reset

' Readers: a new list enumerates what the controller names, in order.
c.AddReader "{12345678-ABCD-4EF0-9876-0123456789AB}"
c.AddReader "SN-2"
Set list = c.Make("ReaderList")
serials = ""
For Each reader In list
    serials = serials & "[" & reader.SerialNumber & "]"
Next
Set reader = Nothing
Check "readers in order", serials = "[{12345678-ABCD-4EF0-9876-0123456789AB}][SN-2]"
Check "reader calls logged", Calls(c) = "CreateReaderList,Enumerate,Serial,Serial"
Check "the list is alive while held", c.LiveObjects = 1
Set list = Nothing
Check "nothing alive after letting go", c.LiveObjects = 0
c.ClearReaders
Set list = c.Make("ReaderList")
serials = ""
For Each reader In list
    serials = serials & "x"
Next
Check "no readers after ClearReaders", serials = ""
Set list = Nothing

' Templates: the hex text and the bytes agree, and a template exports what it imported.
Check "template text is hexadecimal", IsHex(c.TemplateHex(7))
Check "a few hundred bytes", Len(c.TemplateHex(7)) >= 600 And Len(c.TemplateHex(7)) < 900
Check "fingers differ", c.TemplateHex(7) <> c.TemplateHex(8)
' (Wine's VBScript cannot measure a byte array: the log counts its elements.)
bytes = c.TemplateBytes(7)
Check "bytes come as an array of bytes", VarType(bytes) = vbArray + vbByte
c.ClearLog
Set t = c.Make("SdkTemplate")
t.Import bytes
t.Export exported
Check "export gives an array of bytes", VarType(exported) = vbArray + vbByte
lines = LogLines(c)
Check "template calls logged", UBound(lines) = 2 And lines(0) = "CreateTemplate" _
    And lines(1) = "Import VT_BYREF|VT_VARIANT:VT_ARRAY|VT_UI1:" & (Len(c.TemplateHex(7)) / 2) _
    And lines(2) = "Export VT_BYREF|VT_VARIANT:VT_EMPTY"
On Error Resume Next
t.Import "not bytes"
number = Err.Number
On Error GoTo 0
Check "import refuses what is no array of bytes", number = &H80020005

' A prepared failure reaches the caller once, with its description.
c.FailNext "Export", &H80004005
On Error Resume Next
t.Export exported
number = Err.Number
description = Err.Description
On Error GoTo 0
Check "prepared failure number", number = &H80004005
Check "prepared failure description", description = "Simulated failure of Export"
On Error Resume Next
t.Export exported
number = Err.Number
On Error GoTo 0
Check "only once", number = 0
Set t = Nothing

On Error Resume Next
c.FailNext "Launch", &H80004005
number = Err.Number
On Error GoTo 0
Check "unknown call names are refused", number = &H80070057

' Operations: start and priority by name, events on the target.
c.ClearLog
Set op = c.Make("EnrollmentOp")
op.Start
op.SetPriority 2, 4660
Check "operation calls logged", Calls(c) = "CreateEnrollmentOp,Start VT_ERROR:0x80020004,Priority 2 hwnd:0x1234"
c.RaiseSampleQuality 3
Check "nobody listens in a script", c.Delivered = 0
Check "operations counted", c.OperationCount >= 1
c.Target 999
On Error Resume Next
c.RaiseDone 1
number = Err.Number
On Error GoTo 0
Check "no such target", number = &H80040304
c.Target 0

' AutoPlay: a script is checked when set and plays after a start.
On Error Resume Next
c.AutoPlay "q3 done:x"
number = Err.Number
On Error GoTo 0
Check "unreadable script refused", number = &H80070057
c.AutoPlayPause 10
c.AutoPlay "q3 q0 done:7"
Check "nothing plays before a start", Not c.Playing
op.Start
Check "plays after a start", c.Playing
c.AutoPlay ""
Check "an empty script stops it", Not c.Playing
Set op = Nothing

' SampleImage: a picture of the asked size (a script's numbers are VT_I2 and VT_R8).
c.ClearLog
Set sample = c.Make("SampleImage")
sample.PictureOrientation = 1
sample.PictureWidth = 151.25
sample.PictureHeight = 221.25
Set picture = sample.Picture
Check "sample calls logged", Calls(c) = _
    "PictureOrientation VT_I2:1,PictureWidth VT_R8:151.25,PictureHeight VT_R8:221.25,Picture"
Check "a bitmap", picture.Type = 1
Check "of the asked proportions", Abs(picture.Width / picture.Height - 151 / 221) < 0.01
Set picture = Nothing
Set sample = Nothing

Check "everything released", c.LiveObjects = 0
c.Reset
Check "reset empties the log", c.Log = ""

Finish
