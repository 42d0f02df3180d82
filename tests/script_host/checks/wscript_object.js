// The test script host's WScript object from JScript, run as
//   script_host.exe wscript_object.js first
// One line per failure, "N passed, N failed" last, then Quit with the failures.
var passed = 0, failed = 0, heard = 0;

function check(what, condition) {
    if (condition) {
        ++passed;
    } else {
        ++failed;
        WScript.Echo("FAILED: " + what);
    }
}

function reg_Done() { ++heard; }

check("Arguments.length counts the script's arguments", WScript.Arguments.length == 1);
check("Arguments(0) is the first", WScript.Arguments(0) == "first");

var sim = new ActiveXObject("tavsim.Controller");
sim.Reset();
sim.AutoPlayPause(20);
var reg = WScript.CreateObject("tavlayer.RegTav", "reg_");
sim.AutoPlay("q0 q0 q0 q0 done:7");
reg.Create();
reg.Run();
for (var i = 0; i < 100 && heard == 0; ++i) WScript.Sleep(50);
check("CreateObject's prefix: Done reaches the function of that name", heard == 1);
check("and the template is ready in it", reg.GetTemplate() == sim.TemplateHex(7));
sim.AutoPlay("");
reg.Remove();
reg = null;
sim.Reset();

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed);
