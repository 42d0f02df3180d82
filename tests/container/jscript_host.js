// Both controls from JScript, against the registered library and the
// simulated SDK. JScript passes every argument by value: Compare answers its
// verdict and writes no score, and a failure arrives as an exception that
// carries the control's code and description.
// Prints one line per failed check and "N passed, N failed" last; quits with
// the number of failures (cscript itself says nothing about a script error).
var passed = 0, failed = 0;

function check(what, condition) {
    if (condition) {
        passed++;
    } else {
        failed++;
        WScript.Echo("FAIL: " + what);
    }
}

function logged(sim, line) {
    return ("\n" + sim.Log).indexOf("\n" + line + "\n") >= 0;
}

// The exception a call throws, or null when it returns.
function thrown(call) {
    try {
        call();
    } catch (e) {
        return e;
    }
    return null;
}

function code(e) { return e ? e.number >>> 0 : 0; }

var object_not_set = 0x800A005B, overflow = 0x800A0006, wrong_count = 0x8002000E;

var sim = new ActiveXObject("tavsim.Controller");
sim.Reset();
var ver = new ActiveXObject("tavlayer.VerTav");

var e = thrown(function () { ver.Run(); });
check("Run before Create throws object not set (91)", code(e) == object_not_set);
check("with the control's description", e && e.description == "Object variable or With block variable not set");

ver.Create();
ver.Run();
sim.RaiseSampleReady();
sim.RaiseSampleQuality(0);
sim.RaiseDone(3);
var stored = sim.TemplateHex(3);

var score = 0, level = 5;
sim.ClearLog();
sim.SetCompareResult(-1, 12.75);
var verdict;
e = thrown(function () { verdict = ver.Compare(stored, score, level); });
check("Compare answers the match", e === null && verdict === 1);
check("the level reached the SDK", logged(sim, "SecurityLevel VT_R8:5"));
check("the score variable is not written", score === 0);
check("Results repeats the match", ver.Results() === 1);

sim.SetCompareResult(0, 3);
check("another answer is no match", ver.Compare(stored, 0, 5) === 0);

e = thrown(function () { ver.Compare(new Array(65536).join("A"), 0, 5); });
check("a text over the codec's limit throws overflow (6)", code(e) == overflow);
check("Results still answers the last comparison", ver.Results() === 0);

e = thrown(function () { ver.Compare(stored); });
check("a Compare without its score and level throws the wrong number of arguments", code(e) == wrong_count);

var reg = new ActiveXObject("tavlayer.RegTav");
reg.Create();
sim.ClearLog();
check("SetPriority takes a number", thrown(function () { reg.SetPriority(2); }) === null);
check("and passes it to the SDK", logged(sim, "Priority 2 hwnd:0x0"));
e = thrown(function () { reg.Create(1); });
check("an argument too many throws the wrong number of arguments", code(e) == wrong_count);

reg = null;
ver = null;
CollectGarbage();
check("releasing the controls releases every SDK object", sim.LiveObjects == 0);
sim.Reset();

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed);
