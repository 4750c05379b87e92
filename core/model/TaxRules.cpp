/*
 * Works out consumption tax and builds the matching SQL, converts dates to ages, eras and signs,
 * and supplies fixed names and pick lists. The price routines all go through CalcTax, so its
 * rounding decides each price with or without tax; the SQL parts divide or multiply by the rate
 * without that rounding. Age and star sign compare month and day through MonthDayIn2000. The
 * functions keep no state between calls; the tables at the top are constant and indexed by tax
 * type, era or zodiac position.
 */
#include "core/model/TaxRules.h"

#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

const char16_t* const kTaxNames[] = {u"なし", u"外税", u"内税"};
const char16_t* const kTaxShortNames[] = {u"なし", u"税別", u"税込"};
const char16_t* const kZodiac[] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                   u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const char16_t* const kZodiacKana[] = {u"ねずみ", u"うし",   u"とら", u"うさぎ", u"たつ", u"へび",
                                       u"うま",   u"ひつじ", u"さる", u"とり",   u"いぬ", u"いのしし"};
const char16_t* const kEraShort[] = {u"西", u"明", u"大", u"昭", u"平", u"令"};
const char16_t* const kEraLetter[] = {u"W", u"M", u"T", u"S", u"H", u"R"};
const char16_t* const kEraLong[] = {u"西暦", u"明治", u"大正", u"昭和", u"平成", u"令和"};
// Year offsets of the eras: era year = year - offset.
const int kEraOffset[] = {0, 1867, 1911, 1925, 1988, 2018};

// Month and day of a date as a date of the year 2000 (29 February exists there).
TDateTime MonthDayIn2000(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // One common leap year makes dates comparable by month and day alone, and the time of day drops
  // out.
  return EncodeDate(2000, m, d);
}

}  // namespace

// ---- tax ---------------------------------------------------------------------------------

Currency CalcTax(int taxType, Currency amount, double rate) {
  switch (taxType) {
    case 1:
      // On the scaled value, rounded to the currency unit (1/10000 yen).
      return Currency::FromRaw(
          static_cast<int64_t>(std::nearbyintl(static_cast<long double>(amount.Raw()) * rate)));
    case 2: {
      const long double yen = static_cast<long double>(amount.Raw()) / 10000.0L;
      // The net is rounded, not the tax: 1000 yen at 0.08 gives 925.93, rounded to 926, and a tax
      // of 74. Taking the tax as the difference makes net and tax add up to the amount exactly.
      const int64_t net = Round(yen / (1.0L + static_cast<long double>(rate)));
      return amount - Currency(static_cast<long long>(net));
    }
    default:
      return Currency();
  }
}

Currency PriceWithoutTax(int taxType, Currency amount, double rate) {
  return taxType == 2 ? amount - CalcTax(taxType, amount, rate) : amount;
}

Currency PriceWithTax(int taxType, Currency amount, double rate) {
  return taxType == 1 ? amount + CalcTax(taxType, amount, rate) : amount;
}

Currency PriceForTaxMode(int taxType, int displayMode, Currency amount, double rate) {
  // At a rate of 0.1, 1000 yen of type 1 shows as 1100 in mode 2 and 1000 otherwise; 1100 yen of
  // type 2 shows as 1100 and 1000.
  return displayMode == 2 ? PriceWithTax(taxType, amount, rate) : PriceWithoutTax(taxType, amount, rate);
}

QString SqlSlipSalesWithoutTax(const QString& alias) {
  return QStringLiteral("(CASE WHEN %1TaxType = 2 THEN %1TotalSalesWithTax - %1Tax ELSE %1TotalSalesWithoutTax END)")
      .arg(alias);
}

QString SqlSlipPartWithoutTax(const QString& alias, const QString& column) {
  // The quotient is not rounded, so the parts of a slip need not add up to its whole-yen total.
  // Both arguments go into one arg call, so a percent sign inside the alias is not taken for a
  // placeholder.
  return QStringLiteral("(CASE WHEN %1TaxType = 2 THEN %1%2 / (1 + %1TaxRate) ELSE %1%2 END)").arg(alias, column);
}

QString SqlSlipPartWithTax(const QString& alias, const QString& column) {
  return QStringLiteral("(CASE WHEN %1TaxType = 1 THEN %1%2 * (1 + %1TaxRate) ELSE %1%2 END)").arg(alias, column);
}

QString SqlSlipLineWithoutTax(const QString& alias) {
  // A row without its total and tax (written by an older program) holds its net only.
  return QStringLiteral("COALESCE(%1SalesWithTax - %1Tax, %1SalesWithoutTax)").arg(alias);
}

QString GetTaxTypeName(int taxType, int style) {
  if (taxType < 0 || taxType > 2) return QString();
  return QString::fromUtf16(style == 1 ? kTaxShortNames[taxType] : kTaxNames[taxType]);
}

QString GetTaxCaption(int taxType, int style, double rate) {
  if (taxType == 0) return QStringLiteral("なし");
  // The rate is a fraction: 0.08 becomes 8 here, and the format shows whole percents only.
  return GetTaxTypeName(taxType, style) + QStringLiteral(" (") +
         FormatFloat(QStringLiteral("0%"), rate * 100) + u')';
}

// ---- age and dates ---------------------------------------------------------------------------

int GetAge(TDateTime birthday, TDateTime baseDate) {
  if (birthday < 30) return -1;
  if (baseDate < 30) baseDate = Date();
  int age = YearOf(baseDate) - YearOf(birthday);
  // Takes one year off while the birthday is still to come: born 10 May 2000, on 9 May 2024 the
  // result is 23. Someone born on 29 February counts as a year older from 1 March in ordinary
  // years.
  if (MonthDayIn2000(birthday) > MonthDayIn2000(baseDate)) --age;
  return age;
}

void GetBirthdayRange(int age, TDateTime baseDate, TDateTime& first, TDateTime& last) {
  if (baseDate <= 0) baseDate = Date();
  last = IncYear(baseDate, -age);
  // The day after the birthday that would already make the person a year older. For age 20 on 10
  // May 2024 the range is 11 May 2003 to 10 May 2004, which agrees with GetAge.
  first = IncYear(last, -1) + 1;
}

TDateTime RoundUpToTenMinutes(TDateTime time) {
  int h, m, s, ms;
  DecodeTime(time, h, m, s, ms);
  // Adding 9 before the whole division rounds up but keeps exact tens: 41 becomes 50, 40 stays 40.
  // Seconds play no part, so 10:40:30 gives 10:40.
  m = (m + 9) / 10 * 10;
  if (m == 60) {
    m = 0;
    ++h;
  }
  // 23:51 wraps to 0:00, and the result does not tell the caller that the day has changed.
  if (h >= 24) h = 0;
  return EncodeTime(h, m, 0, 0);
}

// ---- eras ----------------------------------------------------------------------------------

int GetEraOfDate(TDateTime date) {
  const TDateTime day = Trunc(date);
  // Tested from the newest era back, so each test needs only a start day; in the opposite order
  // every later date would match the first era. 30 April 2019 still gives 4.
  if (day >= EncodeDate(2019, 5, 1)) return 5;
  if (day >= EncodeDate(1989, 1, 8)) return 4;
  if (day >= EncodeDate(1926, 12, 25)) return 3;
  if (day >= EncodeDate(1912, 7, 30)) return 2;
  if (day >= EncodeDate(1868, 9, 8)) return 1;
  return 0;
}

QString GetEraName(int era, int style) {
  if (era < 0 || era > 5) return QString();
  switch (style) {
    case 0:
      return QString::fromUtf16(kEraShort[era]);
    case 2:
      return QString::fromUtf16(kEraLetter[era]);
    default:
      return QString::fromUtf16(kEraLong[era]);
  }
}

int FillEraNames(TStringList* strings, int style) {
  strings->Clear();
  // Era 0 is stored as a nil pointer. The objects are numbers, so they must never be dereferenced
  // or freed.
  for (int era = 0; era <= 5; ++era) strings->AddObject(GetEraName(era, style), ListNumberObject(era));
  return 6;
}

int GetEraYear(int era, TDateTime date) {
  const int year = YearOf(date);
  // Only the year counts, and the era is not checked against the date: for 2019, era 4 gives 31
  // and era 5 gives 1. Pass the result of GetEraOfDate for the era in force on that day.
  return era >= 1 && era <= 5 ? year - kEraOffset[era] : year;
}

int EraYearToYear(int era, int eraYear) { return era >= 1 && era <= 5 ? eraYear + kEraOffset[era] : eraYear; }

// ---- signs -----------------------------------------------------------------------------------

namespace {
int ZodiacIndex(TDateTime date) {
  // Year 4 stands at index 0: 2024 gives 2020 % 12 = 4, "辰". The remainder is negative for years
  // before 4, hence the correction below. The sign changes on 1 January.
  const int i = (YearOf(date) - 4) % 12;
  return i < 0 ? i + 12 : i;
}
}  // namespace

QString GetZodiacSign(TDateTime date) { return QString::fromUtf16(kZodiac[ZodiacIndex(date)]); }
QString GetZodiacSignKana(TDateTime date) { return QString::fromUtf16(kZodiacKana[ZodiacIndex(date)]); }

QString GetStarSign(TDateTime date) {
  static const struct {
    int m1, d1, m2, d2;
    const char16_t* name;
  } kSigns[] = {
      {3, 21, 4, 19, u"おひつじ座"},  {4, 20, 5, 20, u"おうし座"},   {5, 21, 6, 21, u"ふたご座"},
      {6, 22, 7, 22, u"かに座"},      {7, 23, 8, 22, u"しし座"},     {8, 23, 9, 22, u"おとめ座"},
      {9, 23, 10, 23, u"てんびん座"}, {10, 24, 11, 22, u"さそり座"}, {11, 23, 12, 21, u"いて座"},
      {12, 22, 12, 31, u"やぎ座"},    {1, 1, 1, 19, u"やぎ座"},      {1, 20, 2, 18, u"みずがめ座"},
      {2, 19, 3, 20, u"うお座"},
  };
  // "やぎ座" runs over the new year and so has two rows, as each range must lie within the year 2000.
  // The rows cover every day, 29 February included, without overlap.
  const TDateTime md = MonthDayIn2000(date);
  for (const auto& s : kSigns)
    if (md >= EncodeDate(2000, s.m1, s.d1) && md <= EncodeDate(2000, s.m2, s.d2))
      return QString::fromUtf16(s.name);
  return QStringLiteral("???");
}

// ---- fixed pick lists and names ------------------------------------------------------------

QString GetSexName(int code) {
  switch (code) {
    case 0:
      return QStringLiteral("男");
    case 1:
      return QStringLiteral("女");
    default:
      return QStringLiteral("不明");
  }
}

int FillBloodTypes(TStringList* strings, const QString& firstEntry) {
  strings->Clear();
  // With a first entry the list positions 1 to 4 match the codes of GetBloodTypeName; without one
  // they are a step lower.
  if (!firstEntry.isEmpty()) strings->Add(firstEntry);
  for (const char16_t* name : {u"A型", u"B型", u"O型", u"AB型"}) strings->Add(QString::fromUtf16(name));
  return strings->Count();
}

QString GetBloodTypeName(int code, const QString& suffix) {
  static const char* const kNames[] = {"A", "B", "O", "AB"};
  if (code < 1 || code > 4) return QStringLiteral("（不明）");
  return QString::fromLatin1(kNames[code - 1]) + suffix;
}

int FillMonthNames(TStringList* strings, const QString& dateFormat) {
  const QString format = dateFormat.isEmpty() ? QStringLiteral("m\"月\"") : dateFormat;
  strings->Clear();
  for (int m = 1; m <= 12; ++m)
    strings->AddObject(FormatDateTime(format, EncodeDate(2002, m, 1)), ListNumberObject(m));
  return strings->Count();
}

QString GetValueTypeName(int kind) {
  switch (kind) {
    case 0:
      return QStringLiteral("整数");
    case 1:
      return QStringLiteral("実数");
    case 2:
      return QStringLiteral("文字列");
    case 3:
      return QStringLiteral("真偽");
    default:
      return QString();
  }
}

// ---- text ------------------------------------------------------------------------------------

int SplitString(const QString& text, const QString& delimiter, QString& left, QString& right) {
  // An empty delimiter would be found at position 0, so it is treated as absent. "a=b=c" split at
  // "=" gives "a" and "b=c" and returns 1.
  const int p = delimiter.isEmpty() ? -1 : static_cast<int>(text.indexOf(delimiter));
  if (p < 0) {
    left = text;
    right.clear();
  } else {
    left = text.left(p);
    right = text.mid(p + delimiter.size());
  }
  return static_cast<int>(left.size());
}

void ReadSectionLines(const TStringList* source, const QString& section, TStringList* target) {
  // Cleared before the source is read, so source and target must be different lists. A missing
  // section leaves the target empty.
  target->Clear();
  if (section.isEmpty() || !source) return;
  const QString header = section.startsWith(u'[') ? section : u'[' + section + u']';
  const int start = source->IndexOf(header);
  if (start < 0) return;
  for (int i = start + 1; i < source->Count(); ++i) {
    const QString& line = source->Strings(i);
    // A bracket inside a value ends the section as well: "x=a[1]" is not copied, nor is anything
    // after it.
    if (line.contains(u'[')) break;
    target->Add(line);
  }
}
