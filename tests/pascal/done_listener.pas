{ A host's ear for a control's Done: Free Pascal's own event sink, connected
  to the control's event interface, counting what arrives and running the
  host's handler inside the event, where a host calls the control back. }
unit done_listener;

{$mode delphi}{$H+}

interface

uses SysUtils, ActiveX, EventSink;

const
  // The controls' event interfaces, __RegTav and __VerTav.
  reg_tav_events: TGUID = '{47450172-D21A-49FC-B8A6-8C2293E4703E}';
  ver_tav_events: TGUID = '{9F70FC4A-F287-4DF4-952B-E6B17AED2DEA}';
  done_dispid = 1;

type
  TDoneListener = class
  private
    FSink: TEventSink;
    procedure Invoked(Sender: TObject; DispID: Integer; const IID: TGUID; LocaleID: Integer; Flags: Word;
      Params: TDispParams; VarResult, ExcepInfo, ArgErr: Pointer);
  public
    Heard: Integer;      // Done events, each with no arguments, as a method
    Malformed: Integer;  // anything else that reached the sink
    OnDone: procedure;   // runs inside the event
    constructor Create(const control: IDispatch; const events: TGUID);
    destructor Destroy; override;
  end;

implementation

constructor TDoneListener.Create(const control: IDispatch; const events: TGUID);
begin
  inherited Create;
  FSink := TEventSink.Create(nil);
  FSink.OnInvoke := Invoked;
  FSink.Connect(control, events);
end;

destructor TDoneListener.Destroy;
begin
  FSink.Free;  // disconnects first
  inherited Destroy;
end;

procedure TDoneListener.Invoked(Sender: TObject; DispID: Integer; const IID: TGUID; LocaleID: Integer;
  Flags: Word; Params: TDispParams; VarResult, ExcepInfo, ArgErr: Pointer);
begin
  if (DispID = done_dispid) and (Params.cArgs = 0) and (Flags and DISPATCH_METHOD <> 0) then
  begin
    Inc(Heard);
    if Assigned(OnDone) then
      OnDone();
  end
  else
    Inc(Malformed);
end;

end.
