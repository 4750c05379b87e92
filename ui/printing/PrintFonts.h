#pragma once
// Maps the Windows font names the program's screens and printouts ask for ("ＭＳ Ｐゴシック",
// "ＭＳ ゴシック", "ＭＳ 明朝" ...) to the IPA fonts Debian installs. The program calls it once at
// start, before any window or printout is made.

void InstallFontSubstitutions();
