#pragma once
// Byte-level coding of Japanese mail text: which Japanese code a text is in, conversion
// between Shift_JIS (the program's own text, code page 932), EUC-JP and ISO-2022-JP ("JIS",
// the mail code of RFC 1468), and the "B" encoded words of RFC 2047 for mail headers.
//
// Every function is pure: bytes in, new bytes out, nothing kept between calls, so any thread
// may call them. The JIS written here opens a run of two-byte characters with ESC $ B and
// closes it with ESC ( J (JIS X 0201 Roman); every line break and the end of a text are
// reached in Roman mode, and half-width katakana become their full-width forms.
//
// Outgoing JIS is 7-bit whatever the Shift_JIS holds: a character of the IBM extensions
// (lead bytes 0xFA to 0xFC) is written as its twin of the NEC-selected rows, and a character
// that has no JIS form at all (the user-defined area, a cut character at the end) becomes
// "?" in Roman mode.
//
// The QString entry points of the mail client (ToIso2022Jp, EncodeMailHeader in
// SmtpClient.h) go through CP932 and these functions, so the program has one coder.

#include <QByteArray>

enum TJapaneseCode {
  jcAscii = 0,      // nothing above 127 decided anything
  jcBinary = 1,     // a byte below 8 or 255
  jcJis = 2,        // ESC $ B seen
  jcOldJis = 3,     // ESC $ @ seen
  jcEuc = 4,
  jcSjis = 5,
  jcEucOrSjis = 6,  // EUC-JP or Shift_JIS, undecided
};

TJapaneseCode DetectJapaneseCode(const QByteArray& text);
// Converts to the target (jcJis, jcEuc or jcSjis); a text that detects as ASCII, binary or
// undecided, or already in the target, comes back unchanged.
QByteArray ConvertJapaneseCode(const QByteArray& text, TJapaneseCode target);

QByteArray SjisToJis(const QByteArray& text);
QByteArray EucToJis(const QByteArray& text);
QByteArray JisToSjis(const QByteArray& text);
QByteArray EucToSjis(const QByteArray& text);
QByteArray JisToEuc(const QByteArray& text);
QByteArray SjisToEuc(const QByteArray& text);

struct TBytePair {
  unsigned char First = 0;
  unsigned char Second = 0;
  bool operator==(const TBytePair&) const = default;
};

// JIS X 0208 row and cell (7-bit each) to the Shift_JIS lead and trail byte, and back.
TBytePair JisPairToSjis(unsigned char row, unsigned char cell);
TBytePair SjisPairToJis(unsigned char lead, unsigned char trail);
// The half-width katakana at pos (0-based) with a voiced or semi-voiced mark that follows
// it, as one full-width JIS pair; pos ends behind what was consumed. The EUC form reads
// each katakana and mark behind its 0x8E.
TBytePair SjisKanaToJis(const QByteArray& text, qsizetype& pos);
TBytePair EucKanaToJis(const QByteArray& text, qsizetype& pos);

// RFC 2045 Base64, "=" padded, no line breaks.
QByteArray EncodeBase64(const QByteArray& bytes);
// Each uninterrupted run of Shift_JIS double-byte characters becomes one
// "=?ISO-2022-JP?B?...?=" word; ASCII and half-width katakana stay as they are. Runs are
// not split and nothing is folded.
QByteArray EncodeMimeHeaderWords(const QByteArray& sjisText);
QByteArray EncodeMimeHeader(const QByteArray& sjisText);

// The Shift_JIS pair a character of the IBM extensions (lead 0xFA to 0xFC) stands for in
// the rows that JIS can carry (the NEC-selected rows, the NEC special row or JIS X 0208
// itself); any other pair comes back as it is.
TBytePair SjisJisCarriable(unsigned char lead, unsigned char trail);
