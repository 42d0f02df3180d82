Dim x
x = 1 / 0
WScript.Echo "went on"
