#pragma once
// General utilities shared by the whole program and by the caller-ID monitor: the
// temporary folder, counting and copying files, version texts, day differences, Japanese
// text handling (width, hiragana tests, katakana to hiragana, name halves), money texts,
// fonts kept as text, the mail-address check and the reversible byte scrambler.
//
// Texts are QString; where a rule counts bytes or double-byte characters it is CP932's.
// The full/half-width mapping is ToFullWidth/ToHalfWidth of platform/rtl/WidthMap.h and
// the era year GetEraYear of core/model/TaxRules.h; both are reachable through this header.
//
// Stand-ins: the temporary folder is QDir::tempPath() with a trailing "/"; the product
// version of a file is the build's version for the running program and empty for every
// other file (there are no version resources here); the shell copy is a plain file copy.

#include "core/model/TaxRules.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/WidthMap.h"

#include <QByteArray>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

// ---- files and folders ----
// Attribute filter of CountFiles: normal files are always counted; hidden and system
// entries and folders only when their bit is given. "." and ".." are never counted.
constexpr int faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faVolumeID = 0x08, faDirectory = 0x10,
              faArchive = 0x20, faAnyFile = 0x3F;

// The temporary folder with its trailing "/"; raises "一時領域の取得に失敗しました".
QString GetTempFolder();
// Entries matching a mask such as "C:\Data\*.db" or "/data/Menu_*.*" ("*.*" matches every
// name, letters compared without case).
int CountFiles(const QString& mask, int attributes);
// The sum over the masks (a file matched twice counts twice).
int CountFilesOfMasks(const QStringList& masks, int attributes);
// Copies every file of the mask into the folder (made when missing), overwriting; a file
// that fails is skipped. Gives the number copied.
int CopyFiles(const QString& sourceMask, const QString& targetFolder);
// Copies a file or the files of a mask into a folder, or one file to a new name; true when
// something was copied and every copy succeeded.
bool ShellCopyFiles(const QString& source, const QString& target);

// ---- version texts ----
// The build's version text for the running program, empty for any other file.
QString GetFileProductVersion(const QString& fileName);
// Parts at "." (blanks separate too), each written with at least three digits, joined and
// read as a 32-bit integer (0 when it does not fit): 1.2.3 gives 1002003, 7.10 gives 7010,
// 3.1.0.0 gives 0. Kept as it is because stored texts and callers rely on the numbers.
int VersionToNumber(const QString& text);
// <0, 0 or >0 as version A is below, equal to or above B, comparing the parts one by one
// as numbers (a missing part counts 0), so four-part versions compare rightly.
int CompareVersions(const QString& a, const QString& b);

// ---- dates ----
int DaysDiff(TDateTime a, TDateTime b);  // Trunc(a) - Trunc(b)
bool IsDateBetween(bool inclusive, TDateTime date, TDateTime start, TDateTime end);

// ---- Japanese text ----
// The 162 name=value lines: katakana=hiragana, hiragana=hiragana, "　= ", " = ".
void FillKanaTable(TStringList* strings);
// The program's kana table, filled on first use and read-only afterwards.
const TStringList& KanaTable();
// Exactly one double-byte character of the hiragana set (the 80 kana of the table, "ー"
// and the full-width space).
bool IsHiraganaChar(const QString& text);
// Every character passes IsHiraganaChar; true for an empty text.
bool IsHiraganaText(const QString& text);
// Each character replaced by its kana-table value; characters not in the table vanish.
QString KatakanaToHiragana(const QString& text);
// First ceil(n/2) characters and the rest, both trimmed.
void SplitInHalf(const QString& text, QString& first, QString& second);
// Cut at the first blank (full-width blanks count); without one SplitInHalf or the whole
// name. Both parts trimmed. Gives true.
bool SplitName(const QString& name, QString& first, QString& second, bool cutInHalf);
// Full width, trimmed, katakana to hiragana, then SplitName; both empty for an empty name.
void SplitKanaName(const QString& name, QString& first, QString& second, bool cutInHalf);
// The digits of the half-width form of the text (telephone numbers).
QString ExtractDigits(const QString& text);

// ---- numbers and texts ----
// Drops "," and the yen sign ("\" or "¥", one byte 0x5C in CP932), trims, and reads a
// decimal number; the default for an empty or unreadable rest. Never raises.
long double MoneyTextToFloat(const QString& text, long double defaultValue);
// Every occurrence replaced, case-sensitive (an empty pattern changes nothing).
QString ReplaceAllText(const QString& text, const QString& oldPattern, const QString& newPattern);

// ---- fonts ----
// Comma text of name, size in points, colour (identifier or $ and eight hex digits), bold,
// italic, underline, strike-out ("1"/"0"): "\"ＭＳ Ｐゴシック\",9,clWindowText,0,0,0,0".
QString FontToText(const QFont& font, TColor color);
// Nothing without a font. The name from field 1 (a text without fields raises EListError);
// size and colour only when their fields read; each style on when its field is a non-zero
// integer, off otherwise. The colour is skipped when color is nil.
void TextToFont(QFont* font, TColor* color, const QString& text);

// ---- rectangles ----
// Moves the four edges by the amounts (positive: right / down).
QRect OffsetRectEdges(const QRect& rect, int left, int right, int top, int bottom);

// ---- mail addresses ----
// The domains of the Japanese mobile carriers, upper case, separated by ";".
extern const char* const MobileMailDomains;
// Single-byte characters only, an "@" that is not the last character, and a "." in the part
// from the "@" on that does not end it. When true, mobile tells whether the domain occurs
// within MobileMailDomains; when false mobile is left as it was.
bool CheckMailAddress(const QString& address, bool& mobile);

// ---- scrambler ----
// Byte i (from 1) XOR the low byte of key + i; its own inverse.
QByteArray ScrambleText(const QByteArray& text, uint8_t key);
QByteArray UnscrambleText(const QByteArray& text, uint8_t key);
// The same on the CP932 bytes of a text.
QByteArray ScrambleString(const QString& text, uint8_t key);
QString UnscrambleString(const QByteArray& scrambled, uint8_t key);
