// Enrols a finger with RegTav, verifies it with VerTav, and prints the
// template's length and the verdict. JScript passes every argument by value,
// so Compare cannot hand it the score: the verdict is all it prints.
// Windows (the 32-bit library needs the 32-bit script host):
//   %SystemRoot%\SysWOW64\cscript.exe //nologo enrol_verify.js
var patience = 120;   // seconds to wait for a finger
var level = 5;        // the SDK's security level, passed on as it is
var heard = false;

var reg = makeControl("tavlayer.RegTav", "reg_");
var ver = makeControl("tavlayer.VerTav", "ver_");

WScript.Echo("Put the same finger on the reader four times.");
heard = false;
reg.Create();
reg.Run();
waitForDone("enrollment");
var stored = reg.GetTemplate();   // TemplateText: keep it, e.g. in a text column
WScript.Echo("Template: " + stored.length + " characters");

WScript.Echo("Put the finger on the reader once more.");
heard = false;
ver.Create();
ver.Run();
waitForDone("finger");
try {
    var verdict = ver.Compare(stored, 0, level);   // 1: match, 0: no match
    WScript.Echo("Verdict: " + verdict);
} catch (e) {
    WScript.Echo("Compare failed: " + describe(e));
    WScript.Quit(1);
}
reg.Remove();
ver.Remove();

// The prefix connects the control's events to the functions named prefix + event.
function makeControl(progid, prefix) {
    var control = null, failure = "";
    try {
        control = WScript.CreateObject(progid, prefix);
    } catch (e) {
        failure = describe(e);
    }
    if (control === null) {
        WScript.Echo("Cannot create " + progid + ": " + failure);
        WScript.Quit(1);
    }
    return control;
}

// A failure's description and its code, as an HRESULT.
function describe(e) {
    return (e.description ? e.description + " " : "") + "(0x" + (e.number >>> 0).toString(16).toUpperCase() + ")";
}

function reg_Done() { heard = true; }
function ver_Done() { heard = true; }

// WScript.Sleep keeps the messages flowing, so the events arrive meanwhile.
function waitForDone(what) {
    for (var waited = 0; waited < patience * 10; ++waited) {
        if (heard) return;
        WScript.Sleep(100);
    }
    WScript.Echo("No " + what + " within " + patience + " seconds.");
    WScript.Quit(1);
}
