VERSION 5.00
Object = "{C22B258F-27E2-4A79-AA9D-D13F44A29AF3}#10.0#0"; "tavlayer.ocx"
Begin VB.Form frmEnrolVerify
   Caption         =   "tavlayer: enrol and verify"
   ClientHeight    =   5160
   ClientLeft      =   60
   ClientTop       =   450
   ClientWidth     =   10500
   LinkTopic       =   "Form1"
   ScaleHeight     =   5160
   ScaleWidth      =   10500
   StartUpPosition =   3  'Windows Default
   Begin tavlayer.RegTav RegTav1
      Height          =   3765
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   8190
   End
   Begin tavlayer.VerTav VerTav1
      Height          =   3795
      Left            =   8430
      TabIndex        =   1
      Top             =   120
      Width           =   1950
   End
   Begin VB.Label lblResult
      Height          =   1035
      Left            =   120
      TabIndex        =   2
      Top             =   4020
      Width           =   10260
   End
End
Attribute VB_Name = "frmEnrolVerify"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
' Enrols a finger with RegTav, verifies it with VerTav, and shows the
' template's length, the verdict and the score on the form (and in the
' Immediate window). Windows: open EnrolVerify.vbp in Visual Basic 6 and
' press F5, or build it with  vb6.exe /make EnrolVerify.vbp
Option Explicit

Private Const Level As Double = 5   ' the SDK's security level, passed on as it is
Private stored As String            ' TemplateText: keep it, e.g. in a text column

Private Sub Form_Load()
    On Error GoTo Failed
    Say "Put the same finger on the reader four times."
    RegTav1.Create
    RegTav1.Run
    Exit Sub
Failed:
    Say "Enrollment failed: " & Err.Description & " (" & Err.Number & ")"
End Sub

Private Sub RegTav1_Done()
    On Error GoTo Failed
    stored = RegTav1.GetTemplate
    Say "Template: " & Len(stored) & " characters"
    Say "Put the finger on the reader once more."
    VerTav1.Create
    VerTav1.Run
    Exit Sub
Failed:
    Say "Verification failed: " & Err.Description & " (" & Err.Number & ")"
End Sub

Private Sub VerTav1_Done()
    Dim score As Double, security As Double, verdict As Long
    On Error GoTo Failed
    security = Level
    verdict = VerTav1.Compare(stored, score, security)   ' 1: match, 0: no match
    Say "Verdict: " & verdict & ", score " & score
    RegTav1.Remove
    VerTav1.Remove
    Exit Sub
Failed:
    Say "Compare failed: " & Err.Description & " (" & Err.Number & ")"
End Sub

' One more line on the form and in the Immediate window.
Private Sub Say(ByVal text As String)
    lblResult.Caption = lblResult.Caption & text & vbCrLf
    Debug.Print text
End Sub
