{ What the Pascal host programs share: counted checks that print one line per
  failure and "N passed, N failed" last (the program's exit code is the
  number of failures), the status a late-bound call raised, the simulated
  reader's log, and the codes the controls and the simulated SDK answer with. }
unit host_checks;

{$mode delphi}{$H+}
{$modeswitch nestedprocvars}

interface

uses SysUtils, ComObj;

const
  overflow = HRESULT($800A0006);
  bad_param_count = HRESULT($8002000E);
  object_not_set = HRESULT($800A005B);
  no_captured_template = HRESULT($80040301);
  not_a_template = HRESULT($80040302);
  // What the tests make the simulated SDK fail with.
  prepared_failure = HRESULT($80040377);

type
  TCall = procedure is nested;

procedure Check(const what: string; condition: Boolean);
// The status of the EOleException that the call raised, 0 when it returned.
// A bare status without error information (EOleSysError) gives its code and
// no source; any other exception is no COM error at all: E_UNEXPECTED.
function CodeOf(call: TCall): HRESULT;
// The source and description of the last EOleException that CodeOf caught.
function LastSource: string;
function LastDescription: string;
// True when the simulated SDK's call log holds that line.
function Logged(const sim: Variant; const line: string): Boolean;
// The size of the file, -1 when there is none.
function FileBytes(const path: string): Int64;
// Prints the totals and ends the program with the number of failures.
procedure Finish;

implementation

var
  passed, failed: Integer;
  source, description: string;

procedure Check(const what: string; condition: Boolean);
begin
  if condition then
    Inc(passed)
  else
  begin
    Inc(failed);
    WriteLn('FAIL: ', what);
  end;
end;

function CodeOf(call: TCall): HRESULT;
begin
  Result := S_OK;
  source := '';
  description := '';
  try
    call();
  except
    on E: EOleException do
    begin
      Result := E.ErrorCode;
      source := E.Source;
      description := E.Message;
    end;
    on E: EOleSysError do
      Result := E.ErrorCode;
    on E: Exception do
    begin
      Result := E_UNEXPECTED;
      description := E.ClassName + ': ' + E.Message;
    end;
  end;
end;

function LastSource: string;
begin
  Result := source;
end;

function LastDescription: string;
begin
  Result := description;
end;

function Logged(const sim: Variant; const line: string): Boolean;
var
  log: string;
begin
  log := sim.Log;
  Result := Pos(#10 + line + #10, #10 + log) > 0;
end;

function FileBytes(const path: string): Int64;
var
  found: TSearchRec;
begin
  Result := -1;
  if FindFirst(path, faAnyFile, found) = 0 then
  begin
    Result := found.Size;
    FindClose(found);
  end;
end;

procedure Finish;
begin
  WriteLn(passed, ' passed, ', failed, ' failed');
  Flush(Output);
  Halt(failed);
end;

end.
