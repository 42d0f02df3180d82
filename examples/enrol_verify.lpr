{ Enrols a finger with RegTav, verifies it with VerTav, and prints the
  template's length, the verdict and the score. Both controls sit on a
  Lazarus form, each in LazActiveX's TActiveXContainer, called late bound
  through Variants; Done comes through Free Pascal's TEventSink, connected
  to each control's event interface.
  Lazarus on Windows: Project > New Project from File (this file, as an
  Application), add the package LazActiveX to the project's requirements,
  build for i386-win32 (the 32-bit library) and run it. }
program enrol_verify;

{$mode delphi}{$H+}
{$apptype console}

uses Interfaces, Windows, SysUtils, Variants, Forms, ComObj, ActiveX, EventSink, ActiveXContainer;

const
  RegTavEvents: TGUID = '{47450172-D21A-49FC-B8A6-8C2293E4703E}';
  VerTavEvents: TGUID = '{9F70FC4A-F287-4DF4-952B-E6B17AED2DEA}';
  DoneId = 1;
  PatienceMs = 120000;   // how long to wait for a finger

type
  // Hears a control's Done.
  TDoneFlag = class
  public
    Heard: Boolean;
    procedure Invoked(Sender: TObject; DispID: Integer; const IID: TGUID; LocaleID: Integer;
      Flags: Word; Params: TDispParams; VarResult, ExcepInfo, ArgErr: Pointer);
  end;

procedure TDoneFlag.Invoked(Sender: TObject; DispID: Integer; const IID: TGUID; LocaleID: Integer;
  Flags: Word; Params: TDispParams; VarResult, ExcepInfo, ArgErr: Pointer);
begin
  if DispID = DoneId then
    Heard := True;
end;

var
  Form: TForm;

// A failure's message and, for a COM failure, its code.
function Describe(E: Exception): string;
begin
  Result := E.Message;
  if E is EOleSysError then
    Result := Trim(Format('%s (0x%.8X)', [Result, EOleSysError(E).ErrorCode]));
end;

// A control on the form, embedded and activated in place, with its Done heard by `flag`.
function Place(Left, Width, Height: Integer; const ProgId: string; const Events: TGUID;
  Flag: TDoneFlag): TActiveXContainer;
var
  Sink: TEventSink;
begin
  Result := TActiveXContainer.Create(Form);   // its parent is its owner
  Result.SetBounds(Left, 8, Width, Height);
  Result.OleClassName := ProgId;
  try
    Result.Active := True;
  except
    on E: Exception do
      raise Exception.CreateFmt('Cannot create %s: %s', [ProgId, Describe(E)]);
  end;
  Sink := TEventSink.Create(Form);
  Sink.OnInvoke := Flag.Invoked;
  Sink.Connect(Result.ComServer, Events);
end;

// The controls' events arrive on the form's message loop: run it until `flag` is set.
procedure WaitForDone(Flag: TDoneFlag; const What: string);
var
  Deadline: QWord;
begin
  Deadline := GetTickCount64 + PatienceMs;
  while not Flag.Heard do
  begin
    if GetTickCount64 > Deadline then
      raise Exception.CreateFmt('No %s within %d seconds', [What, PatienceMs div 1000]);
    Application.ProcessMessages;
    Sleep(10);
  end;
end;

var
  RegDone, VerDone: TDoneFlag;
  Reg, Ver: Variant;
  Stored: WideString;
  Score, Level: Double;
  Verdict: Integer;
begin
  Application.Initialize;
  RegDone := TDoneFlag.Create;
  VerDone := TDoneFlag.Create;
  Form := TForm.CreateNew(nil);
  try
    try
      Form.Caption := 'tavlayer: enrol and verify';
      Form.SetBounds(40, 40, 704, 272);   // RegTav 546 x 251, VerTav 130 x 253 at 96 dpi
      Form.Show;
      Reg := Place(8, 546, 251, 'tavlayer.RegTav', RegTavEvents, RegDone).vObject;
      Ver := Place(562, 130, 253, 'tavlayer.VerTav', VerTavEvents, VerDone).vObject;

      WriteLn('Put the same finger on the reader four times.');
      Reg.Create;
      Reg.Run;
      WaitForDone(RegDone, 'enrollment');
      Stored := Reg.GetTemplate;   // TemplateText: keep it, e.g. in a text column
      WriteLn(Format('Template: %d characters', [Length(Stored)]));

      WriteLn('Put the finger on the reader once more.');
      Ver.Create;
      Ver.Run;
      WaitForDone(VerDone, 'finger');
      Score := 0;
      Level := 5;   // the SDK's security level, passed on as it is
      Verdict := Ver.Compare(Stored, Score, Level);   // 1: match, 0: no match
      WriteLn(Format('Verdict: %d, score %s', [Verdict, FloatToStr(Score)]));
      Reg.Remove;
      Ver.Remove;
    except
      on E: Exception do
      begin
        WriteLn(Describe(E));
        ExitCode := 1;
      end;
    end;
  finally
    Reg := Unassigned;
    Ver := Unassigned;
    Form.Free;   // disconnects the sinks and lets go of the controls
    RegDone.Free;
    VerDone.Free;
  end;
end.
