#pragma once
// Number, money and date formatting with the patterns the business rules are written in,
// under one fixed Japanese locale (the program does not follow the PC's locale):
//   short date yyyy/mm/dd, long date yyyy"年"m"月"d"日", short time h:nn, long time h:nn:ss,
//   "." decimal point, "," thousands separator, yen sign before the amount, no decimals,
//   weekday names 日 月 火 水 木 金 土 (日曜日 ...), month names 1月 ... 12月.
// The yen sign is U+00A5 "¥" on screen; it is written as byte 0x5C in CP932 files, the
// byte Japanese Windows shows as the yen sign.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <initializer_list>
#include <variant>

struct TFormatSettings {
  QString CurrencyString = QStringLiteral("\u00A5");
  int CurrencyFormat = 0;     // 0: ¥1
  int NegCurrFormat = 1;      // 1: -¥1
  int CurrencyDecimals = 0;
  QChar ThousandSeparator = u',';
  QChar DecimalSeparator = u'.';
  QChar DateSeparator = u'/';
  QChar TimeSeparator = u':';
  QString ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  QString LongDateFormat = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
  QString ShortTimeFormat = QStringLiteral("h:nn");
  QString LongTimeFormat = QStringLiteral("h:nn:ss");
  QString TimeAMString = QStringLiteral("午前");
  QString TimePMString = QStringLiteral("午後");
  QString ShortDayNames[7];
  QString LongDayNames[7];
  QString ShortMonthNames[12];
  QString LongMonthNames[12];
  TFormatSettings();
};

// The program's one locale.
const TFormatSettings& FormatSettings();

// Picture formats: "0" a digit always shown, "#" a digit shown when significant, "." the
// decimal point, a "," in the integer part switches thousands separators on, "E+00" an
// exponent, ";" separates the sections for positive, negative and zero values, text in
// quotes and every other character (the percent sign included, without scaling) copied.
// The value is rounded half away from zero at the last digit shown.
QString FormatFloat(const QString& format, double value);
QString FormatFloat(const QString& format, long double value);
QString FormatCurr(const QString& format, Currency value);

// Date patterns: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes after h or hh),
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, g gg (era), e ee (era year),
// "/" and ":" separators, quoted text.
QString FormatDateTime(const QString& format, TDateTime value);

// One argument of Format.
class TVarRec {
public:
  TVarRec(int v) : FValue(static_cast<int64_t>(v)) {}
  TVarRec(unsigned v) : FValue(static_cast<int64_t>(v)) {}
  TVarRec(long v) : FValue(static_cast<int64_t>(v)) {}
  TVarRec(long long v) : FValue(static_cast<int64_t>(v)) {}
  TVarRec(double v) : FValue(static_cast<long double>(v)) {}
  TVarRec(long double v) : FValue(v) {}
  TVarRec(Currency v) : FValue(v) {}
  TVarRec(const QString& v) : FValue(v) {}
  TVarRec(const char* v) : FValue(QString::fromUtf8(v)) {}
  TVarRec(const char16_t* v) : FValue(QString::fromUtf16(v)) {}
  TVarRec(QChar v) : FValue(QString(v)) {}
  TVarRec(const void* v) : FValue(v) {}

  using Value = std::variant<int64_t, long double, Currency, QString, const void*>;
  const Value& Get() const { return FValue; }

private:
  Value FValue;
};

// Format strings "%[index:][-][width][.precision]type" with the types d u x e f g n m p s
// and "*" taking width or precision from the arguments. Widths and precisions of strings
// count CP932 bytes, as the original's single-byte strings did. A directive that does not
// fit its argument raises EConvertError naming the format.
QString Format(const QString& format, std::initializer_list<TVarRec> args);

// Fixed-point text with the given decimals, half away from zero; thousands separators on
// request (the "%.*f" and "%.*n" forms).
QString FloatToStrFixed(long double value, int decimals, bool thousands = false);
