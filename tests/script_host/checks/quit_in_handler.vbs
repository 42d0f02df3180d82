' Quit in an event handler ends the whole script, with its code.
Dim sim, ver, i
Set sim = CreateObject("tavsim.Controller")
sim.Reset
sim.AutoPlayPause 20
Set ver = WScript.CreateObject("tavlayer.VerTav", "v_")
sim.AutoPlay "q0 done:7"
ver.Create
ver.Run
For i = 1 To 100
    WScript.Sleep 50
Next
WScript.Echo "Done never came"
WScript.Quit 9

Sub v_Done()
    sim.AutoPlay ""
    WScript.Quit 3
End Sub
