{ The object text and binary forms of component streaming, both ways, by Free Pascal's own
  Classes unit: the design tests check their files against it.
    objconv text2bin|bin2text IN OUT }
program objconv;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  inp, outp: TFileStream;
begin
  if ParamCount <> 3 then Halt(2);
  inp := TFileStream.Create(ParamStr(2), fmOpenRead);
  try
    outp := TFileStream.Create(ParamStr(3), fmCreate);
    try
      if ParamStr(1) = 'text2bin' then ObjectTextToBinary(inp, outp)
      else ObjectBinaryToText(inp, outp);
    finally
      outp.Free;
    end;
  finally
    inp.Free;
  end;
end.
