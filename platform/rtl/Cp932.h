#pragma once
// The Japanese Windows code page (CP932, Shift_JIS with the NEC and IBM extensions) used by
// every INI file, log, CSV file and table text of the system. The mapping is iconv's "CP932"
// (never plain "SHIFT_JIS", which maps 0x8160 "～" and the circled digits wrongly), read once
// into tables. Characters without a CP932 form become "?" as on Windows; the yen sign U+00A5
// is written as 0x5C, the byte that Japanese Windows shows as the yen sign.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QByteArray ToCp932(QStringView text);
QString FromCp932(QByteArrayView bytes);

// Number of CP932 bytes of the text (a character without CP932 form counts one byte, "?").
int Cp932Length(QStringView text);
// The longest start of the text that fits in maxBytes CP932 bytes; never splits a character.
QString Cp932LeftBytes(QStringView text, int maxBytes);
// True when the character takes two bytes in CP932 (full-width and kanji characters).
bool IsCp932DoubleByte(QChar c);
// True when the character has a CP932 form.
bool IsCp932Mappable(QChar c);
bool IsCp932LeadByte(unsigned char b);
