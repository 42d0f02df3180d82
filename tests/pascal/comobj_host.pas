{ Both controls from a Delphi-style host: created by programmatic identifier
  through comobj and called late bound through Variants, with Free Pascal's
  own marshalling (var parameters as typed references, Variant variables as
  references to a VARIANT, literals by value in their smallest type, names
  upper-case), errors as EOleException, Done through Free Pascal's event sink.
  The simulated SDK's controller stands in for the reader. }
program comobj_host;

{$mode delphi}{$H+}
{$modeswitch nestedprocvars}

uses SysUtils, Variants, ActiveX, ComObj, host_checks, done_listener;

var
  sim: Variant;

// Both controls answer the reader list alike.
procedure CheckDeviceSerial(const control: Variant; const name: string);
var
  serial: WideString;
begin
  sim.ClearReaders;
  serial := control.GetDeviceSerial;
  Check(name + ': no reader gives the empty text', serial = '');
  sim.AddReader('{0C1D2E3F-4A5B-6C7D-8E9F-A0B1C2D3E4F5}');
  sim.AddReader('ABC123');
  serial := control.GetDeviceSerial;
  Check(name + ': the GUID inside the braces, then the serial without its first character',
    serial = '0C1D2E3F-4A5B-6C7D-8E9F-A0B1C2D3E4F5|BC123');
  sim.ClearReaders;
end;

var
  reg: Variant;
  regDone: TDoneListener;
  templateInDone: WideString;

procedure TemplateFromDone;
begin
  templateInDone := reg.GetTemplate;
end;

procedure Enrollment;
var
  priority: Integer;
  template: WideString;
  i: Integer;

  procedure Run; begin reg.Run; end;
  procedure PriorityOne; begin reg.SetPriority(1); end;
  procedure PriorityVariable; begin reg.SetPriority(priority); end;
begin
  reg := CreateOleObject('tavlayer.RegTav');
  Check('RegTav: GetTemplate answers "" before the first enrollment', reg.GetTemplate = '');

  sim.ClearLog;
  Check('RegTav: Run before Create fails with object not set', CodeOf(Run) = object_not_set);
  Check('RegTav: the error comes from the library, with a text', (LastSource = 'tavlayer') and (LastDescription <> ''));
  Check('RegTav: SetPriority 1 before Create fails the same way', CodeOf(PriorityOne) = object_not_set);
  priority := 0;
  Check('RegTav: SetPriority 0 before Create succeeds', CodeOf(PriorityVariable) = S_OK);
  Check('RegTav: and asks nothing of the SDK', sim.Log = '');

  reg.Create;
  Check('RegTav: Create makes an enrollment operation', Logged(sim, 'CreateEnrollmentOp'));
  sim.ClearLog;
  priority := 2;
  reg.SetPriority(priority);  // a var Integer: VT_BYREF|VT_I4
  Check('RegTav: a priority variable reaches the SDK with handle 0', Logged(sim, 'Priority 2 hwnd:0x0'));
  Check('RegTav: and keeps its value', priority = 2);
  reg.SetPriority(3);  // a literal: VT_I1 by value
  Check('RegTav: a literal priority reaches the SDK', Logged(sim, 'Priority 3 hwnd:0x0'));
  priority := 4;
  sim.ClearLog;
  reg.SetPriority(priority);
  Check('RegTav: priority 4 makes no SDK call', sim.Log = '');

  sim.FailNext('Start', prepared_failure);
  Check('RegTav: a failing start comes through with the SDK''s code', CodeOf(Run) = prepared_failure);
  Check('RegTav: and the SDK''s source', LastSource = 'tavsim');
  sim.ClearLog;
  reg.Run;
  Check('RegTav: Run starts with the argument left out', Logged(sim, 'Start VT_ERROR:0x80020004'));

  regDone := TDoneListener.Create(reg, reg_tav_events);
  regDone.OnDone := TemplateFromDone;
  for i := 1 to 4 do
  begin
    sim.RaiseSampleReady;
    sim.RaiseSampleQuality(0);
  end;
  Check('RegTav: no Done before the template', regDone.Heard = 0);
  sim.RaiseDone(3);
  Check('RegTav: one Done reached the event sink', (regDone.Heard = 1) and (regDone.Malformed = 0));
  Check('RegTav: GetTemplate inside Done hands out the reader''s template', templateInDone = sim.TemplateHex(3));
  template := reg.GetTemplate;
  Check('RegTav: and again after it', template = sim.TemplateHex(3));
  reg.Remove;
  Check('RegTav: the template survives Remove', reg.GetTemplate = template);
  Check('RegTav: Run after Remove fails again', CodeOf(Run) = object_not_set);

  CheckDeviceSerial(reg, 'RegTav');
end;

var
  ver: Variant;
  verDone: TDoneListener;
  stored: WideString;
  verdictInDone: Integer;
  scoreInDone: Double;

procedure CompareInDone;
var
  level: Double;
begin
  level := 7;
  scoreInDone := -1;
  verdictInDone := ver.Compare(stored, scoreInDone, level);
end;

type
  // Calls Compare with a variable of its own and hands back what it then holds.
  TReceiver = function: Double is nested;
  TScoreCase = record
    what: string;
    receive: TReceiver;
    expected: Double;
  end;

function ScoreCase(const what: string; receive: TReceiver; expected: Double): TScoreCase;
begin
  Result.what := what;
  Result.receive := receive;
  Result.expected := expected;
end;

procedure Verification;
var
  score, level, untouched: Double;
  loose: Variant;
  received: Double;
  other, big, hex, path: WideString;
  storedAnsi: string;
  verdict, i: Integer;
  cases: array[0..3] of TScoreCase;
  c: TScoreCase;
  levels: array[0..3] of record
    what, logged: string;
    compare: TCall;
  end;

  procedure Run; begin ver.Run; end;
  procedure PriorityTwo; begin ver.SetPriority := 2; end;
  procedure CompareStored; begin verdict := ver.Compare(stored, untouched, level); end;
  procedure CompareBig; begin verdict := ver.Compare(big, untouched, level); end;
  procedure CompareOther; begin verdict := ver.Compare(other, untouched, level); end;
  procedure Remove; begin ver.Remove; end;
  procedure CompareTwo; begin verdict := ver.Compare(stored, untouched); end;
  procedure CompareFour; begin verdict := ver.Compare(stored, untouched, level, level); end;

  function IntoSingle: Double; var v: Single; begin v := 0; ver.Compare(stored, v, level); Result := v; end;
  function IntoInteger: Double; var v: Integer; begin v := 0; ver.Compare(stored, v, level); Result := v; end;
  function IntoInt64: Double; var v: Int64; begin v := 0; ver.Compare(stored, v, level); Result := v; end;
  function IntoCurrency: Double; var v: Currency; begin v := 0; ver.Compare(stored, v, level); Result := v; end;

  procedure LevelSeven; begin ver.Compare(stored, score, 7.0); end;       // VT_R4
  procedure LevelHalf; begin ver.Compare(stored, score, 2.5); end;        // VT_R4
  procedure LevelNegative; begin ver.Compare(stored, score, -3); end;     // VT_I1
  procedure LevelThousand; begin ver.Compare(stored, score, 1000); end;   // VT_I2
begin
  levels[0].what := '7.0'; levels[0].logged := 'SecurityLevel VT_R8:7'; levels[0].compare := LevelSeven;
  levels[1].what := '2.5'; levels[1].logged := 'SecurityLevel VT_R8:2.5'; levels[1].compare := LevelHalf;
  levels[2].what := '-3'; levels[2].logged := 'SecurityLevel VT_R8:-3'; levels[2].compare := LevelNegative;
  levels[3].what := '1000'; levels[3].logged := 'SecurityLevel VT_R8:1000'; levels[3].compare := LevelThousand;

  ver := CreateOleObject('tavlayer.VerTav');
  Check('VerTav: a new control answers no match', ver.Results = 0);
  stored := sim.TemplateHex(3);
  level := 7;
  untouched := 4242.5;
  sim.ClearLog;
  Check('VerTav: Run before Create fails with object not set', CodeOf(Run) = object_not_set);
  Check('VerTav: SetPriority := 2 before Create fails the same way', CodeOf(PriorityTwo) = object_not_set);
  Check('VerTav: Compare before a capture fails with the SDK''s error', CodeOf(CompareStored) = no_captured_template);
  Check('VerTav: and leaves the score alone', untouched = 4242.5);

  ver.Create;
  Check('VerTav: Create makes a capture operation', Logged(sim, 'CreateVerifyCaptureOp'));
  sim.ClearLog;
  ver.SetPriority := 3;
  Check('VerTav: SetPriority := 3 reaches the SDK', Logged(sim, 'Priority 3 hwnd:0x0'));
  ver.Run;
  Check('VerTav: Run starts with the argument left out', Logged(sim, 'Start VT_ERROR:0x80020004'));

  verDone := TDoneListener.Create(ver, ver_tav_events);
  verDone.OnDone := CompareInDone;
  sim.RaiseSampleReady;
  sim.RaiseSampleQuality(0);
  sim.RaiseDone(3);
  Check('VerTav: one Done reached the event sink', (verDone.Heard = 1) and (verDone.Malformed = 0));
  Check('VerTav: Compare inside Done matches the finger that came with it', verdictInDone = 1);
  Check('VerTav: with a score', scoreInDone > 0);

  // A score the SDK gives exactly, back into a Double, a Variant and by name.
  sim.ClearLog;
  sim.SetCompareResult(-1, 12.75);
  score := 0;
  verdict := ver.Compare(stored, score, level);
  Check('VerTav: a match returns 1', verdict = 1);
  Check('VerTav: the SDK''s score lands in the Double', score = 12.75);
  Check('VerTav: the level reached the SDK as a double', Logged(sim, 'SecurityLevel VT_R8:7'));
  Check('VerTav: the text and the level are left alone', (stored = sim.TemplateHex(3)) and (level = 7));
  Check('VerTav: Results repeats the match', ver.Results = 1);
  sim.SetCompareResult(-1, 12.75);
  loose := Unassigned;
  ver.Compare(stored, loose, level);  // VT_BYREF|VT_VARIANT
  Check('VerTav: an Empty Variant receives the score as a double', (VarType(loose) = varDouble) and (loose = 12.75));
  sim.SetCompareResult(0, 3.5);
  score := 0;
  verdict := ver.Compare(slevel := level, mscore := score, regtemp := stored);
  Check('VerTav: named arguments in another order reach their parameters', (verdict = 0) and (score = 3.5));

  // Other kinds of Pascal variable for the score: a var of a simple type goes
  // as a typed reference, whose type cannot change, and receives the score
  // converted as VB assigns it (12.75 rounds to 13).
  cases[0] := ScoreCase('a Single', IntoSingle, 12.75);
  cases[1] := ScoreCase('an Integer', IntoInteger, 13);
  cases[2] := ScoreCase('an Int64', IntoInt64, 13);
  cases[3] := ScoreCase('a Currency', IntoCurrency, 12.75);
  for c in cases do
  begin
    sim.SetCompareResult(-1, 12.75);
    received := c.receive();
    Check(Format('VerTav: the score lands in %s as %s (got %s)', [c.what, FloatToStr(c.expected), FloatToStr(received)]),
      received = c.expected);
  end;

  // Literals go by value in the smallest type that holds them; the level
  // reaches the SDK as a double all the same, and a score with nowhere to go
  // is not written, the call succeeding.
  for i := Low(levels) to High(levels) do
  begin
    sim.ClearLog;
    sim.SetCompareResult(-1, 12.75);
    Check(Format('VerTav: the literal level %s is compared', [levels[i].what]), CodeOf(levels[i].compare) = S_OK);
    Check(Format('VerTav: and reaches the SDK as %s', [levels[i].logged]), Logged(sim, levels[i].logged));
  end;
  sim.SetCompareResult(-1, 12.75);
  Check('VerTav: a literal score is no place to write, and the call matches', ver.Compare(stored, 0, level) = 1);

  // A Pascal string (not a WideString) for the stored text.
  storedAnsi := string(stored);
  sim.SetCompareResult(-1, 12.75);
  Check('VerTav: a string variable holds the stored text as well', ver.Compare(storedAnsi, score, level) = 1);
  Check('VerTav: and is left alone', storedAnsi = string(stored));

  // The wrong number of arguments: the standard status, nothing called or written.
  sim.ClearLog;
  untouched := 4242.5;
  Check('VerTav: Compare with two arguments fails with the bad-count status', CodeOf(CompareTwo) = bad_param_count);
  Check('VerTav: Compare with four arguments fails the same way', CodeOf(CompareFour) = bad_param_count);
  Check('VerTav: neither reached the SDK nor wrote the score', (sim.Log = '') and (untouched = 4242.5));

  other := sim.TemplateHex(4);
  score := -1;
  verdict := ver.Compare(other, score, level);
  Check('VerTav: another finger does not match', verdict = 0);
  Check('VerTav: a miss still writes its score, lower than the match''s', (score >= 0) and (score < scoreInDone));
  Check('VerTav: Results repeats the miss', ver.Results = 0);

  // Failures: the host's score is left as it was, Results keeps its verdict.
  big := WideString(StringOfChar('A', 65535));
  untouched := 4242.5;
  sim.ClearLog;
  Check('VerTav: a text of 65,535 characters overflows', CodeOf(CompareBig) = overflow);
  Check('VerTav: before any SDK call', sim.Log = '');
  other := '00FF';
  Check('VerTav: bytes that are no template fail with the SDK''s error', CodeOf(CompareOther) = not_a_template);
  sim.FailNext('Compare', prepared_failure);
  Check('VerTav: a failing compare comes through with the SDK''s code', CodeOf(CompareStored) = prepared_failure);
  Check('VerTav: no failure wrote the score', untouched = 4242.5);
  Check('VerTav: Results still answers the last comparison', ver.Results = 0);

  hex := '00ff 0a';
  ver.SetTemplate(hex);
  Check('VerTav: SetTemplate takes a text and leaves it alone', hex = '00ff 0a');
  path := WideString(GetTempDir) + 'tav-pascal-host.bmp';
  DeleteFile(string(path));
  ver.SaveImage(path);
  Check('VerTav: SaveImage writes the sample on show as a 24-bit BMP of 113 x 177',
    FileBytes(string(path)) = 54 + 340 * 177);
  DeleteFile(string(path));

  ver.Remove;
  score := -1;
  Check('VerTav: after Remove the same finger still matches', (ver.Compare(stored, score, level) = 1) and (score > 0));
  Check('VerTav: Remove twice succeeds', CodeOf(Remove) = S_OK);

  CheckDeviceSerial(ver, 'VerTav');
end;

begin
  if InitProc <> nil then
    TProcedure(InitProc)();  // comobj's COM start, as Application.Initialize does
  sim := CreateOleObject('tavsim.Controller');
  sim.Reset;
  Enrollment;
  Verification;

  regDone.Free;
  verDone.Free;
  reg := Unassigned;
  ver := Unassigned;
  Check('releasing both controls releases every SDK object', sim.LiveObjects = 0);
  sim.Reset;
  sim := Unassigned;
  Finish;
end.
