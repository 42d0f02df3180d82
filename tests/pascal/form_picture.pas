{ A window's picture as the screen shows it: the window and its children
  repainted, then copied from the window's device context into a 32-bit DIB,
  read by pixel and saved as a BMP file to look at. }
unit form_picture;

{$mode delphi}{$H+}

interface

uses Windows, SysUtils, Classes;

type
  TFormPicture = class
  private
    FWidth, FHeight: Integer;
    FBits: array of DWORD;  // top-down rows, 0x00RRGGBB
  public
    class function Take(window: HWND): TFormPicture;
    // 0x00BBGGRR, as GDI lays colours out; CLR_INVALID outside the picture.
    function Pixel(x, y: Integer): COLORREF;
    // Pixels darker than mid grey inside the area: ink, ridges, borders.
    function DarkPixels(const area: TRect): Integer;
    procedure SaveBmp(const path: string);
  end;

implementation

function DibHeader(width, height: Integer): TBitmapInfoHeader;
begin
  FillChar(Result, SizeOf(Result), 0);
  Result.biSize := SizeOf(Result);
  Result.biWidth := width;
  Result.biHeight := -height;  // top-down rows
  Result.biPlanes := 1;
  Result.biBitCount := 32;
  Result.biCompression := BI_RGB;
  Result.biSizeImage := width * height * 4;
end;

class function TFormPicture.Take(window: HWND): TFormPicture;
var
  client: TRect;
  header: TBitmapInfoHeader;
  screenDc, memoryDc: HDC;
  bitmap: HBITMAP;
  previous: HGDIOBJ;
  bits: Pointer;
begin
  Result := TFormPicture.Create;
  RedrawWindow(window, nil, 0, RDW_INVALIDATE or RDW_ERASE or RDW_ALLCHILDREN or RDW_UPDATENOW);
  GdiFlush;
  GetClientRect(window, client);
  Result.FWidth := client.Right;
  Result.FHeight := client.Bottom;
  SetLength(Result.FBits, Result.FWidth * Result.FHeight);
  if Length(Result.FBits) = 0 then
    Exit;
  header := DibHeader(Result.FWidth, Result.FHeight);
  screenDc := GetDC(window);
  memoryDc := CreateCompatibleDC(screenDc);
  bitmap := CreateDIBSection(screenDc, PBitmapInfo(@header)^, DIB_RGB_COLORS, bits, 0, 0);
  try
    if (memoryDc = 0) or (bitmap = 0) then
      Exit;
    previous := SelectObject(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, Result.FWidth, Result.FHeight, screenDc, 0, 0, SRCCOPY);
    GdiFlush;
    Move(bits^, Result.FBits[0], header.biSizeImage);
    SelectObject(memoryDc, previous);
  finally
    if bitmap <> 0 then DeleteObject(bitmap);
    if memoryDc <> 0 then DeleteDC(memoryDc);
    ReleaseDC(window, screenDc);
  end;
end;

function TFormPicture.Pixel(x, y: Integer): COLORREF;
var
  p: DWORD;
begin
  if (x < 0) or (y < 0) or (x >= FWidth) or (y >= FHeight) then
    Exit(CLR_INVALID);
  p := FBits[y * FWidth + x];
  Result := RGB((p shr 16) and $FF, (p shr 8) and $FF, p and $FF);
end;

function TFormPicture.DarkPixels(const area: TRect): Integer;
var
  x, y: Integer;
  c: COLORREF;
begin
  Result := 0;
  for y := area.Top to area.Bottom - 1 do
    for x := area.Left to area.Right - 1 do
    begin
      c := Pixel(x, y);
      if (c <> CLR_INVALID) and (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) then
        Inc(Result);
    end;
end;

procedure TFormPicture.SaveBmp(const path: string);
var
  fileHeader: TBitmapFileHeader;
  header: TBitmapInfoHeader;
  stream: TFileStream;
begin
  header := DibHeader(FWidth, FHeight);
  FillChar(fileHeader, SizeOf(fileHeader), 0);
  fileHeader.bfType := $4D42;  // "BM"
  fileHeader.bfOffBits := SizeOf(fileHeader) + SizeOf(header);
  fileHeader.bfSize := fileHeader.bfOffBits + header.biSizeImage;
  stream := TFileStream.Create(path, fmCreate);
  try
    stream.WriteBuffer(fileHeader, SizeOf(fileHeader));
    stream.WriteBuffer(header, SizeOf(header));
    if header.biSizeImage > 0 then
      stream.WriteBuffer(FBits[0], header.biSizeImage);
  finally
    stream.Free;
  end;
end;

end.
