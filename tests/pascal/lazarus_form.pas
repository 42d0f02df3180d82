{ Both controls on a Lazarus form, each in LazActiveX's TActiveXContainer (the
  container Delphi-style programs use) on the LCL's win32 widgetset: one
  enrollment and two verifications that the simulated reader plays on the
  form's message loop, Done through Free Pascal's event sink, and the form's
  own picture checked where the faces show the outcome. }
program lazarus_form;

{$mode delphi}{$H+}

uses Interfaces, Windows, SysUtils, Variants, Classes, Forms, Controls, ComObj, ActiveXContainer,
  host_checks, done_listener, form_picture;

const
  // The faces' natural sizes at 96 pixels per inch.
  reg_width = 546;
  reg_height = 251;
  ver_width = 130;
  ver_height = 253;
  ver_left = reg_width + 10;
  green = $008000;  // 0x00BBGGRR
  // Long enough for a loaded machine, short enough to fail soon.
  patience_ms = 20000;

var
  sim, reg, ver: Variant;
  form: TForm;
  regBox, verBox: TActiveXContainer;
  regDone, verDone: TDoneListener;
  enrolled: WideString;
  verdict: Integer;
  score: Double;
  scores: array[1..2] of Double;
  verdicts: array[1..2] of Integer;

procedure KeepTemplate;
begin
  enrolled := reg.GetTemplate;
end;

// The host's handler of VerTav's Done compares at once, as the README says.
procedure CompareEnrolled;
var
  level: Double;
begin
  level := 7;
  score := -1;
  verdict := ver.Compare(enrolled, score, level);
  if verDone.Heard in [1, 2] then
  begin
    verdicts[verDone.Heard] := verdict;
    scores[verDone.Heard] := score;
  end;
end;

// Runs the form's message loop until the listener has heard `count` Done
// events and the reader has played its script to the end.
function WaitFor(listener: TDoneListener; count: Integer): Boolean;
var
  deadline: QWord;
begin
  deadline := GetTickCount64 + patience_ms;
  repeat
    Application.ProcessMessages;
    if (listener.Heard >= count) and not sim.Playing then
      Exit(True);
    Sleep(5);
  until GetTickCount64 > deadline;
  Result := False;
end;

function Place(left, width, height: Integer; const progid: string): TActiveXContainer;
begin
  Result := TActiveXContainer.Create(form);
  Result.SetBounds(left, 0, width, height);
  Result.OleClassName := progid;
  Result.Active := True;
end;

// A sample picture of concentric ridges: much of it dark, more of it light.
function Ridged(shot: TFormPicture; const area: TRect): Boolean;
var
  dark, all: Integer;
begin
  dark := shot.DarkPixels(area);
  all := (area.Right - area.Left) * (area.Bottom - area.Top);
  Result := (dark > all div 5) and (all - dark > all div 5);
end;

// Where the faces place their elements, in pixels at 96 dpi: boxes at
// (8 + 136 i, 8), 121 x 177 (VerTav's 113 x 177), indicators 17 x 17 at
// (56 + 136 i, 192), RegTav's label at (8, 224), VerTav's at (7, 215).
procedure CheckPicture;
var
  shot: TFormPicture;
  i: Integer;
begin
  shot := TFormPicture.Take(form.Handle);
  try
    shot.SaveBmp('lazarus_form.bmp');
    for i := 0 to 3 do
    begin
      Check(Format('the picture shows RegTav''s indicator %d green', [i]),
        shot.Pixel(64 + 136 * i, 200) = green);
      Check(Format('and a sample in RegTav''s box %d', [i]), Ridged(shot, Rect(12 + 136 * i, 12, 125 + 136 * i, 181)));
    end;
    Check('and nothing dark between the boxes', shot.DarkPixels(Rect(130, 12, 143, 181)) = 0);
    Check('and a message in RegTav''s label', shot.DarkPixels(Rect(8, 224, 201, 241)) > 20);
    Check('the picture shows VerTav''s indicator green', shot.Pixel(ver_left + 64, 200) = green);
    Check('and a sample in VerTav''s box', Ridged(shot, Rect(ver_left + 12, 12, ver_left + 117, 181)));
    Check('and a message under it', shot.DarkPixels(Rect(ver_left + 7, 215, ver_left + 120, 240)) > 20);
  finally
    shot.Free;
  end;
end;

begin
  Application.Initialize;
  sim := CreateOleObject('tavsim.Controller');
  sim.Reset;
  sim.AutoPlayPause(20);

  form := TForm.CreateNew(nil);
  form.BorderStyle := bsNone;
  form.SetBounds(0, 0, ver_left + ver_width, ver_height);
  form.Show;
  regBox := Place(0, reg_width, reg_height, 'tavlayer.RegTav');
  verBox := Place(ver_left, ver_width, ver_height, 'tavlayer.VerTav');
  reg := regBox.vObject;
  ver := verBox.vObject;
  regDone := TDoneListener.Create(regBox.ComServer, reg_tav_events);
  regDone.OnDone := KeepTemplate;
  verDone := TDoneListener.Create(verBox.ComServer, ver_tav_events);
  verDone.OnDone := CompareEnrolled;
  Check('the container activated both controls in place, each in a window of its own',
    (GetWindow(regBox.Handle, GW_CHILD) <> 0) and (GetWindow(verBox.Handle, GW_CHILD) <> 0));

  // An enrollment: one poor sample, then four good ones and the template of finger 7.
  sim.AutoPlay('q3 q0 q0 q0 q0 done:7');
  reg.Create;
  reg.Run;
  Check('RegTav raised Done on the form', WaitFor(regDone, 1) and (regDone.Heard = 1) and (regDone.Malformed = 0));
  Check('GetTemplate in Done handed out the enrolled template', enrolled = sim.TemplateHex(7));

  // The same finger, then another one.
  sim.AutoPlay('q0 done:7');
  ver.Create;
  ver.Run;
  Check('VerTav raised Done for the first finger', WaitFor(verDone, 1));
  sim.AutoPlay('q0 done:8');
  ver.Run;
  Check('VerTav raised Done for the second finger', WaitFor(verDone, 2) and (verDone.Heard = 2) and (verDone.Malformed = 0));
  Check('the same finger matches in Done', verdicts[1] = 1);
  Check('another finger does not, with a lower score', (verdicts[2] = 0) and (scores[2] >= 0) and (scores[2] < scores[1]));
  Check('Results repeats the last verdict', ver.Results = 0);
  sim.AutoPlay('');

  CheckPicture;

  regDone.Free;
  verDone.Free;
  reg := Unassigned;
  ver := Unassigned;
  form.Free;
  Check('closing the form releases every SDK object', sim.LiveObjects = 0);
  sim.Reset;
  sim := Unassigned;
  Finish;
end.
