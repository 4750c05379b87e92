/*
 * Turns numbers, dates and argument lists into text by picture and percent formats. Numbers first
 * become a TDecimal, a string of decimal digits with an exponent, and are rounded there, so that
 * the layout code works on digits and not on binary fractions. FormatFloat and FormatCurr then
 * pick a section of the picture and lay the digits into it, while Format uses the same digits for
 * its fixed, scientific and general forms. FormatDateTime walks its pattern letter by letter and
 * calls itself for letters that stand for a whole pattern. Names and separators come from one
 * constant TFormatSettings, and widths in Format count CP932 bytes.
 */
#include "platform/rtl/Formats.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <cstdio>

#include <QRegularExpression>

TFormatSettings::TFormatSettings() {
  // Sunday comes first, so the index is DayOfWeek minus 1; months are likewise stored from index
  // 0.
  static const char16_t* shortDays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
  for (int i = 0; i < 7; ++i) {
    ShortDayNames[i] = QString::fromUtf16(shortDays[i]);
    LongDayNames[i] = ShortDayNames[i] + QStringLiteral("曜日");
  }
  for (int m = 0; m < 12; ++m) {
    ShortMonthNames[m] = QString::number(m + 1);
    LongMonthNames[m] = QString::number(m + 1) + QStringLiteral("月");
  }
}

const TFormatSettings& FormatSettings() {
  // Built on the first call and constant from then on, so threads can share it without a lock.
  static const TFormatSettings settings;
  return settings;
}

namespace {

// A decimal number: 0.D1D2D3... x 10^Exponent, digits without trailing zeros; zero has no digits.
struct TDecimal {
  // For example 1234.5 is "12345" with exponent 4, and 0.05 is "5" with exponent -1. Negative may
  // stay set after rounding to zero, so code that writes a sign after rounding has to test IsZero
  // as well.
  bool Negative = false;
  QString Digits;
  int Exponent = 0;
  bool IsZero() const { return Digits.isEmpty(); }
};

TDecimal ToDecimal(long double value) {
  TDecimal d;
  // NaN and the infinities have no digits and are treated as zero.
  if (value == 0 || std::isnan(value) || std::isinf(value)) return d;
  d.Negative = value < 0;
  // 18 significant digits, as the original's extended type carries.
  char buf[64];
  // One digit before the point and 17 after it make the 18. The printed exponent belongs to the
  // form d.ddd, hence the 1 added below for the form 0.ddd: 1234.5 prints with e+03 and gets
  // exponent 4.
  std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
  const QString s = QString::fromLatin1(buf);
  const int e = s.indexOf(u'e');
  QString digits = s.left(e).remove(u'.');
  const int exp10 = s.mid(e + 1).toInt();
  while (digits.endsWith(u'0')) digits.chop(1);
  d.Digits = digits;
  d.Exponent = exp10 + 1;
  return d;
}

TDecimal ToDecimal(Currency value) {
  TDecimal d;
  int64_t raw = value.Raw();
  if (raw == 0) return d;
  d.Negative = raw < 0;
  const uint64_t a = raw < 0 ? uint64_t(-(raw + 1)) + 1 : uint64_t(raw);
  QString digits = QString::number(a);
  // The last four digits of the raw amount are decimals. The exponent must be taken before the
  // trailing zeros go: raw 12345000 has 8 digits and so exponent 4, then shrinks to "12345". Raw
  // 500 gives exponent -1, which is 0.05.
  d.Exponent = digits.size() - 4;
  while (digits.endsWith(u'0')) digits.chop(1);
  d.Digits = digits;
  return d;
}

// Round half away from zero so that at most `decimals` digits follow the decimal point.
void RoundDecimal(TDecimal& d, int decimals) {
  if (d.IsZero()) return;
  // May be 0 or negative for small values. With 0 decimals, 0.5 keeps 0 digits but its first digit
  // still rounds it up to 1, whereas 0.05 has keep = -1 and becomes zero.
  const int keep = d.Exponent + decimals;  // number of digits kept
  if (keep >= d.Digits.size()) return;
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  const bool up = d.Digits[keep].unicode() >= '5';
  QString digits = d.Digits.left(keep);
  if (up) {
    // Carries through a run of nines. For 9.996 with 2 decimals, "999" turns to "000", no digit is
    // left to raise, and a leading 1 with exponent 2 makes it 10.
    int i = keep - 1;
    while (i >= 0 && digits[i] == u'9') {
      digits[i] = u'0';
      --i;
    }
    if (i < 0) {
      digits.prepend(u'1');
      ++d.Exponent;
    } else {
      digits[i] = QChar(char16_t(digits[i].unicode() + 1));
    }
  }
  while (digits.endsWith(u'0')) digits.chop(1);
  d.Digits = digits;
}

QString IntegerDigits(const TDecimal& d) {
  // A value below 1 has no integer digits at all, not "0"; callers that want the zero add it
  // themselves.
  if (d.IsZero() || d.Exponent <= 0) return QString();
  QString r = d.Digits.left(d.Exponent);
  // Restores the zeros that were stripped from the end: "12" with exponent 4 is 1200.
  if (r.size() < d.Exponent) r += QString(d.Exponent - r.size(), u'0');
  return r;
}

QString FractionDigits(const TDecimal& d) {
  if (d.IsZero()) return QString();
  if (d.Exponent >= d.Digits.size()) return QString();
  if (d.Exponent >= 0) return d.Digits.mid(d.Exponent);
  // A negative exponent stands for zeros right after the point: "5" with exponent -1 gives "05".
  return QString(-d.Exponent, u'0') + d.Digits;
}

QString GroupThousands(const QString& digits, QChar sep) {
  QString r;
  const int n = digits.size();
  for (int i = 0; i < n; ++i) {
    r += digits[i];
    // The separator goes in wherever a multiple of three digits still follows, so 1234567 becomes
    // 1,234,567 with no separator at the end.
    const int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) r += sep;
  }
  return r;
}

QStringList SplitSections(const QString& format) {
  QStringList sections;
  QString cur;
  QChar quote;
  for (QChar c : format) {
    // A semicolon inside quotes is text and does not split. The quotes are kept in the section
    // because ApplySection has to recognise the literal again.
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      cur += c;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
      cur += c;
    } else if (c == u';') {
      sections.append(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last section is added even when empty, so the list has at least one entry and sections[0]
  // can be read.
  sections.append(cur);
  return sections;
}

// Lays a decimal value into one section of a picture format.
QString ApplySection(const QString& section, TDecimal value, bool withSign) {
  // Scan the section for its placeholders.
  int intPlaceholders = 0, intRequired = 0, fracPlaceholders = 0, fracRequired = 0;
  bool thousands = false, seenPoint = false, seenZeroInt = false;
  int expPos = -1, expDigits = 0;
  bool expPlusSign = false;
  QChar quote;
  for (int i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
      continue;
    }
    // After the exponent mark nothing more is counted, otherwise the zeros of "E+00" would pass
    // for fraction placeholders.
    if (expPos >= 0) continue;
    if ((c == u'E' || c == u'e') && i + 1 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
      expPos = i;
      expPlusSign = section[i + 1] == u'+';
      int j = i + 2;
      while (j < section.size() && section[j] == u'0') {
        ++expDigits;
        ++j;
      }
      continue;
    }
    if (c == u'.') {
      if (!seenPoint) seenPoint = true;
    } else if (c == u',') {
      if (!seenPoint) thousands = true;
    } else if (c == u'0' || c == u'#') {
      if (seenPoint) {
        ++fracPlaceholders;
        // A 0 makes the fraction places up to it required, so "0.0#0" needs three.
        if (c == u'0') fracRequired = fracPlaceholders;
      } else {
        ++intPlaceholders;
        if (c == u'0') seenZeroInt = true;
        // On the integer side a 0 makes the placeholders after it required as well: "#0#" needs
        // two digits.
        if (seenZeroInt) ++intRequired;
      }
    }
  }

  // Scientific notation: one integer digit per integer placeholder.
  int exponent = 0;
  if (expPos >= 0) {
    const int intDigits = std::max(1, intPlaceholders);
    if (!value.IsZero()) {
      // Moves the point so that intDigits digits stand before it and remembers the distance.
      // 1234.5 under "0.00E+00" gets exponent 3 and value 1.2345, and so prints 1.23E+03.
      exponent = value.Exponent - intDigits;
      value.Exponent = intDigits;
    }
    RoundDecimal(value, fracPlaceholders);
    // 9.996 under the same picture rounds to 10.00; the point moves one more place and the result
    // is 1.00E+01.
    if (!value.IsZero() && value.Exponent > intDigits) {  // rounding carried into a new digit
      value.Exponent = intDigits;
      ++exponent;
    }
  } else {
    RoundDecimal(value, fracPlaceholders);
  }

  QString intDigits = IntegerDigits(value);
  // Padding comes before grouping, so that the added zeros take separators too.
  if (intDigits.size() < intRequired) intDigits = QString(intRequired - intDigits.size(), u'0') + intDigits;
  QString fracDigits = FractionDigits(value);
  if (fracDigits.size() > fracPlaceholders) fracDigits.truncate(fracPlaceholders);
  while (fracDigits.size() > fracRequired && fracDigits.endsWith(u'0')) fracDigits.chop(1);
  if (fracDigits.size() < fracRequired) fracDigits += QString(fracRequired - fracDigits.size(), u'0');
  if (thousands) intDigits = GroupThousands(intDigits, FormatSettings().ThousandSeparator);

  // Integer digits are placed right-aligned under the integer placeholders; the first
  // placeholder takes any extra leading digits.
  QString out;
  // The test follows the rounding, so -0.001 under "0.00" prints 0.00 without a sign.
  if (withSign && value.Negative && !(value.IsZero())) out += u'-';
  int intPlaceholderIndex = 0;
  int fracIndex = 0;
  // Count integer "digits" (with separators) per placeholder: separators travel with digits.
  QStringList intUnits;  // one entry per digit, a separator joined to the digit before it
  for (QChar c : intDigits) {
    if (c == FormatSettings().ThousandSeparator && !intUnits.isEmpty()) intUnits.last() += c;
    else intUnits.append(QString(c));
  }
  // At most one of the two counts is above zero. 1234 under "0" has 3 extra units, which the first
  // placeholder writes before its own; 12 under "####" leaves 2 placeholders blank. Literals
  // between placeholders keep their place, so 1234 under "00-00" becomes 12-34.
  const int extra = std::max(0, static_cast<int>(intUnits.size()) - intPlaceholders);
  const int blankPlaceholders = std::max(0, intPlaceholders - static_cast<int>(intUnits.size()));
  int unitIndex = 0;
  bool pointWritten = false;
  seenPoint = false;
  quote = QChar();
  for (int i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else out += c;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
      continue;
    }
    if (i == expPos) {
      out += section[i];
      if (exponent < 0) out += u'-';
      else if (expPlusSign) out += u'+';
      QString e = QString::number(std::abs(exponent));
      if (e.size() < expDigits) e = QString(expDigits - e.size(), u'0') + e;
      out += e;
      // Skips the sign and the zeros of the exponent; the loop's own step passes the letter.
      i += 1 + expDigits;
      continue;
    }
    if (c == u'.' && !seenPoint) {
      seenPoint = true;
      // With no fraction digits left the point is dropped as well, so 5 under "0.##" prints 5.
      if (!fracDigits.isEmpty()) {
        out += FormatSettings().DecimalSeparator;
        pointWritten = true;
      }
      continue;
    }
    if (c == u',' && !seenPoint) continue;
    if (c == u'0' || c == u'#') {
      if (!seenPoint) {
        if (intPlaceholderIndex == 0)
          for (int k = 0; k < extra; ++k) out += intUnits[unitIndex++];
        // Units are taken in order, so once the blank placeholders are passed the rest line up
        // with the last digit on the right.
        if (intPlaceholderIndex >= blankPlaceholders && unitIndex < intUnits.size()) out += intUnits[unitIndex++];
        ++intPlaceholderIndex;
      } else {
        if (fracIndex < fracDigits.size() && pointWritten) out += fracDigits[fracIndex];
        ++fracIndex;
      }
      continue;
    }
    out += c;
  }
  // A section without integer placeholders still shows the integer part.
  if (intPlaceholders == 0 && !intDigits.isEmpty() && expPos < 0) {
    // Put it where the decimal point (or the end of the number) is: before any fraction.
    const int at = out.indexOf(FormatSettings().DecimalSeparator);
    // For 12.5 under ".00" the loop has written ".50", and "12" goes in before the point to give
    // 12.50.
    out.insert(at >= 0 ? at : out.size(), intDigits);
  }
  return out;
}

QString FormatDecimal(const QString& format, const TDecimal& value) {
  if (format.isEmpty()) {
    // An empty format gives the general form.
    QString s = FractionDigits(value);
    QString i = IntegerDigits(value);
    if (i.isEmpty()) i = QStringLiteral("0");
    QString r = (value.Negative ? QStringLiteral("-") : QString()) + i;
    if (!s.isEmpty()) r += u'.' + s;
    return r;
  }
  const QStringList sections = SplitSections(format);
  // An empty section does not count: a zero then falls back to the first section, and so does a
  // negative value when the second one is empty, with its minus sign written for it.
  if (value.IsZero() && sections.size() >= 3 && !sections[2].isEmpty()) return ApplySection(sections[2], value, false);
  if (value.Negative && sections.size() >= 2 && !sections[1].isEmpty()) {
    TDecimal positive = value;
    // The second section brings its own mark for negatives, so the sign is removed: -1234 under
    // "#,##0;(#,##0)" gives (1,234).
    positive.Negative = false;
    return ApplySection(sections[1], positive, false);
  }
  return ApplySection(sections[0], value, true);
}

}  // namespace

QString FormatFloat(const QString& format, double value) { return FormatFloat(format, static_cast<long double>(value)); }

QString FormatFloat(const QString& format, long double value) { return FormatDecimal(format, ToDecimal(value)); }

// An amount is rounded on its exact decimals: 1.005 under "0.00" gives 1.01. The double 1.005 lies
// slightly below that and gives 1.00 through FormatFloat.
QString FormatCurr(const QString& format, Currency value) { return FormatDecimal(format, ToDecimal(value)); }

QString FloatToStrFixed(long double value, int decimals, bool thousands) {
  TDecimal d = ToDecimal(value);
  // Rounding strips trailing zeros, so the fraction is filled up again below to exactly the asked
  // number of places. 1234.5 with 2 decimals and grouping gives 1,234.50.
  RoundDecimal(d, decimals);
  QString i = IntegerDigits(d);
  if (i.isEmpty()) i = QStringLiteral("0");
  if (thousands) i = GroupThousands(i, FormatSettings().ThousandSeparator);
  QString f = FractionDigits(d);
  if (f.size() < decimals) f += QString(decimals - f.size(), u'0');
  // The zero test keeps -0.001 with 2 decimals from printing as -0.00.
  QString r = (d.Negative && !d.IsZero() ? QStringLiteral("-") : QString()) + i;
  if (decimals > 0) r += FormatSettings().DecimalSeparator + f;
  return r;
}

// ---- dates ---------------------------------------------------------------------------

namespace {

int EraOf(int y, int m, int d, int& eraYear) {
  // The date as one number, yyyymmdd, compares in calendar order. The table runs from the newest
  // era back, so the first start not after the date is the right one, and base is the year before
  // the era's year 1. 2019-04-30 gives era 4, year 31; the next day gives era 5, year 1.
  const int key = y * 10000 + m * 100 + d;
  struct E {
    int start, base;
  };
  static const E eras[] = {{20190501, 2018}, {19890108, 1988}, {19261225, 1925}, {19120730, 1911}, {18680908, 1867}};
  for (int i = 0; i < 5; ++i)
    if (key >= eras[i].start) {
      eraYear = y - eras[i].base;
      return 5 - i;
    }
  // Before the oldest start the era is 0, whose names are empty, and the year stays the western
  // one.
  eraYear = y;
  return 0;
}

// Indexed by the result of EraOf, so the order here runs from oldest to newest and must match its
// 5 - i.
const char16_t* kEraShort[] = {u"", u"明", u"大", u"昭", u"平", u"令"};
const char16_t* kEraLong[] = {u"", u"明治", u"大正", u"昭和", u"平成", u"令和"};

void AppendNumber(QString& out, int v, int digits) {
  QString s = QString::number(v);
  if (s.size() < digits) s = QString(digits - s.size(), u'0') + s;
  out += s;
}

void FormatDateInto(QString& out, const QString& fmt, TDateTime value, int depth) {
  const TFormatSettings& fs = FormatSettings();
  int y, m, d, h, n, s, z;
  DecodeDateTime(value, y, m, d, h, n, s, z);
  // Does an am/pm marker appear? Then hours are shown on a 12-hour clock.
  const QString lower = fmt.toLower();
  // Looked up in the whole pattern beforehand, because the marker may come after the hour it
  // affects. A nested pattern is judged by its own text.
  const bool twelve = lower.contains(QStringLiteral("am/pm")) || lower.contains(QStringLiteral("a/p")) ||
                      lower.contains(QStringLiteral("ampm"));
  // Tells "m" as minutes from "m" as month. Separators and quoted text leave it set, so in "h:mm"
  // the mm means minutes, whereas in "mm/dd" it means the month.
  bool lastWasHour = false;
  int i = 0;
  const int len = fmt.size();
  auto countRun = [&](QChar c) {
    int k = i;
    while (k < len && fmt[k].toLower() == c.toLower()) ++k;
    return k - i;
  };
  while (i < len) {
    const QChar c = fmt[i];
    const QChar lc = c.toLower();
    if (c == u'"' || c == u'\'') {
      // Quoted text is copied without its quotes. If the closing quote is absent, the rest of the
      // pattern is taken as text and the loop ends.
      int k = i + 1;
      while (k < len && fmt[k] != c) out += fmt[k++];
      i = k + 1;
      continue;
    }
    if (lc == u'a') {
      if (lower.mid(i, 5) == QStringLiteral("am/pm")) {
        const QString t = fmt.mid(i, 5);
        // The marker is cut out of the pattern itself, so its case is kept: "AM/PM" writes AM,
        // "am/pm" writes am.
        out += h < 12 ? t.left(2) : t.mid(3, 2);
        i += 5;
        continue;
      }
      if (lower.mid(i, 3) == QStringLiteral("a/p")) {
        const QString t = fmt.mid(i, 3);
        out += h < 12 ? t.left(1) : t.mid(2, 1);
        i += 3;
        continue;
      }
      // This form takes its text from the settings. An "a" that starts none of the three forms
      // falls through to the end of the loop and is copied.
      if (lower.mid(i, 4) == QStringLiteral("ampm")) {
        out += h < 12 ? fs.TimeAMString : fs.TimePMString;
        i += 4;
        continue;
      }
    }
    if (lc == u'y') {
      const int run = countRun(c);
      // One or two letters give the year's last two digits, 24 for 2024; three or more give four
      // digits.
      if (run <= 2) AppendNumber(out, y % 100, 2);
      else AppendNumber(out, y, 4);
      i += run;
      lastWasHour = false;
      continue;
    }
    if (lc == u'm') {
      int run = countRun(c);
      // Three or more letters mean a month name even right after an hour.
      if (lastWasHour && run <= 2) {
        AppendNumber(out, n, run == 1 ? 1 : 2);
      } else if (run == 1) AppendNumber(out, m, 1);
      else if (run == 2) AppendNumber(out, m, 2);
      else if (run == 3) out += fs.ShortMonthNames[m - 1];
      else {
        out += fs.LongMonthNames[m - 1];
        run = std::min(run, 4);
      }
      i += std::min(run, 4);
      lastWasHour = false;
      continue;
    }
    if (lc == u'd') {
      // Capped at the longest known form; further letters are handled as a new run.
      const int run = std::min(countRun(c), 6);
      const int wd = DayOfWeek(value) - 1;
      switch (run) {
        case 1: AppendNumber(out, d, 1); break;
        case 2: AppendNumber(out, d, 2); break;
        case 3: out += fs.ShortDayNames[wd]; break;
        case 4: out += fs.LongDayNames[wd]; break;
        // Five and six letters stand for whole date patterns from the settings. The depth limit,
        // also used for "t" and "c", stops the calls if such a pattern contains one of these
        // letters itself.
        case 5: if (depth < 2) FormatDateInto(out, fs.ShortDateFormat, value, depth + 1); break;
        default: if (depth < 2) FormatDateInto(out, fs.LongDateFormat, value, depth + 1); break;
      }
      i += run;
      lastWasHour = false;
      continue;
    }
    if (lc == u'g') {
      const int run = countRun(c);
      int ey;
      const int era = EraOf(y, m, d, ey);
      out += QString::fromUtf16(run >= 2 ? kEraLong[era] : kEraShort[era]);
      i += run;
      continue;
    }
    if (lc == u'e') {
      const int run = countRun(c);
      int ey;
      EraOf(y, m, d, ey);
      AppendNumber(out, ey, run >= 2 ? 2 : 1);
      i += run;
      continue;
    }
    if (lc == u'h') {
      const int run = countRun(c);
      int hh = h;
      if (twelve) {
        hh = h % 12;
        // Midnight and noon are both hour 12 on this clock, not 0.
        if (hh == 0) hh = 12;
      }
      AppendNumber(out, hh, run >= 2 ? 2 : 1);
      i += run;
      lastWasHour = true;
      continue;
    }
    if (lc == u'n') {
      const int run = countRun(c);
      AppendNumber(out, n, run >= 2 ? 2 : 1);
      i += run;
      lastWasHour = false;
      continue;
    }
    if (lc == u's') {
      const int run = countRun(c);
      AppendNumber(out, s, run >= 2 ? 2 : 1);
      i += run;
      lastWasHour = false;
      continue;
    }
    if (lc == u'z') {
      const int run = countRun(c);
      AppendNumber(out, z, run >= 3 ? 3 : 1);
      i += run;
      continue;
    }
    if (lc == u't') {
      const int run = countRun(c);
      if (depth < 2) FormatDateInto(out, run >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, value, depth + 1);
      i += run;
      continue;
    }
    if (lc == u'c') {
      if (depth < 2) {
        FormatDateInto(out, fs.ShortDateFormat, value, depth + 1);
        // The time is left out at midnight, as DateTimeToStr does.
        if (TimeOf(value) != 0) {
          out += u' ';
          FormatDateInto(out, fs.LongTimeFormat, value, depth + 1);
        }
      }
      ++i;
      continue;
    }
    if (c == u'/') {
      // Slash and colon are placeholders for the separators in the settings, not literal
      // characters.
      out += fs.DateSeparator;
      ++i;
      continue;
    }
    if (c == u':') {
      out += fs.TimeSeparator;
      ++i;
      continue;
    }
    out += c;
    ++i;
  }
}

}  // namespace

QString FormatDateTime(const QString& format, TDateTime value) {
  QString out;
  FormatDateInto(out, format.isEmpty() ? QStringLiteral("c") : format, value, 0);
  return out;
}

// ---- Format --------------------------------------------------------------------------

namespace {

[[noreturn]] void FormatError(const QString& format) {
  // Does not return, which is why callers go on to use the argument without a further check.
  throw EConvertError(QStringLiteral("書式 '%1' が無効か，引数と互換性がありません").arg(format));
}

bool AsInteger(const TVarRec& a, int64_t& v) {
  if (const int64_t* p = std::get_if<int64_t>(&a.Get())) {
    v = *p;
    return true;
  }
  return false;
}

bool AsFloat(const TVarRec& a, long double& v) {
  // Takes floating values and amounts, but not integers, so an integer argument for "%f" ends in
  // FormatError.
  if (const long double* p = std::get_if<long double>(&a.Get())) {
    v = *p;
    return true;
  }
  if (const Currency* c = std::get_if<Currency>(&a.Get())) {
    v = c->ToExtended();
    return true;
  }
  return false;
}

// Pads to a width counted in CP932 bytes.
QString Pad(const QString& s, int width, bool left) {
  const int bytes = Cp932Length(s);
  // Also covers a width that was not given, which arrives as -1. A kanji counts two bytes, so one
  // kanji in width 5 gets three blanks and columns line up in a fixed-pitch font.
  if (width <= bytes) return s;
  const QString blanks(width - bytes, u' ');
  return left ? s + blanks : blanks + s;
}

QString ScientificText(long double v, int precision) {
  // d.ddd...E+ddd with `precision` significant digits.
  if (precision < 1 || precision > 18) precision = 15;
  TDecimal d = ToDecimal(v);
  if (d.IsZero()) return QStringLiteral("0.") + QString(precision - 1, u'0') + QStringLiteral("E+000");
  const int exp = d.Exponent - 1;
  // With one digit before the point, precision - 1 decimals are precision significant digits.
  // 1234.5 with precision 4 becomes 1.235E+003.
  d.Exponent = 1;
  RoundDecimal(d, precision - 1);
  // Takes in a carry: 9.9996 with precision 4 rounds to 10, so the exponent rises to 1 and the
  // text is 1.000E+001.
  int e = exp + (d.Exponent - 1);
  d.Exponent = 1;
  QString digits = d.Digits;
  if (digits.size() < precision) digits += QString(precision - digits.size(), u'0');
  QString r = (v < 0 ? QStringLiteral("-") : QString()) + digits.left(1);
  if (precision > 1) r += u'.' + digits.mid(1, precision - 1);
  QString es = QString::number(std::abs(e));
  while (es.size() < 3) es.prepend(u'0');
  r += (e < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) + es;
  return r;
}

QString GeneralText(long double v, int precision) {
  if (precision < 1 || precision > 18) precision = 15;
  TDecimal d = ToDecimal(v);
  if (d.IsZero()) return QStringLiteral("0");
  const int before = d.Exponent;
  TDecimal r = d;
  // With the exponent at 0 all digits are decimals, so RoundDecimal counts significant digits. The
  // true exponent is added back afterwards, on top of a possible carry: 1234.5678 with precision 6
  // gives 1234.57.
  r.Exponent = 0;
  RoundDecimal(r, precision);  // precision significant digits
  r.Exponent += before;
  // Plain notation is kept while the integer part fits the precision and the value is not too
  // small: 0.00012 has exponent -3 and stays plain, 0.000012 has -4 and becomes 1.2E-05. 1E15
  // needs 16 integer digits and switches at precision 15.
  if (r.Exponent > precision || r.Exponent < -3) {
    QString digits = r.Digits;
    QString out = (r.Negative ? QStringLiteral("-") : QString()) + digits.left(1);
    if (digits.size() > 1) out += u'.' + digits.mid(1);
    const int e = r.Exponent - 1;
    QString es = QString::number(std::abs(e));
    while (es.size() < 2) es.prepend(u'0');
    out += (e < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) + es;
    return out;
  }
  QString i = IntegerDigits(r);
  if (i.isEmpty()) i = QStringLiteral("0");
  QString f = FractionDigits(r);
  QString out = (r.Negative ? QStringLiteral("-") : QString()) + i;
  if (!f.isEmpty()) out += u'.' + f;
  return out;
}

}  // namespace

QString Format(const QString& format, std::initializer_list<TVarRec> argList) {
  const std::vector<TVarRec> args(argList);
  QString out;
  size_t argIndex = 0;
  int i = 0;
  const int len = format.size();
  auto nextArg = [&]() -> const TVarRec& {
    // Running out of arguments raises; arguments left over at the end are ignored.
    if (argIndex >= args.size()) FormatError(format);
    return args[argIndex++];
  };
  auto readNumber = [&](int& value) -> bool {
    // A star takes the number from the argument list, and moves the list on, before the value
    // itself is fetched. The arguments must therefore come in the order width, precision, value.
    if (i < len && format[i] == u'*') {
      ++i;
      int64_t v;
      if (!AsInteger(nextArg(), v)) FormatError(format);
      value = static_cast<int>(v);
      return true;
    }
    if (i >= len || !format[i].isDigit()) return false;
    value = 0;
    while (i < len && format[i].unicode() >= '0' && format[i].unicode() <= '9') value = value * 10 + (format[i++].unicode() - '0');
    return true;
  };
  while (i < len) {
    const QChar c = format[i];
    if (c != u'%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i < len && format[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // [index:]
    {
      // Looks ahead without moving i, since the digits are an index only when a colon follows;
      // otherwise they are read again as the width. Indexes count from 0, and later items go on
      // from there: in "%1:s %s" the second item takes argument 2.
      int k = i, number = 0;
      while (k < len && format[k].unicode() >= '0' && format[k].unicode() <= '9')
        number = number * 10 + (format[k++].unicode() - '0');
      if (k > i && k < len && format[k] == u':') {
        argIndex = static_cast<size_t>(number);
        i = k + 1;
      }
    }
    bool leftAlign = false;
    if (i < len && format[i] == u'-') {
      leftAlign = true;
      ++i;
    }
    int width = -1, precision = -1;
    int w;
    if (readNumber(w)) width = w;
    if (i < len && format[i] == u'.') {
      ++i;
      int p;
      if (readNumber(p)) precision = p;
      else precision = 0;
    }
    // The format ended inside an item, as with a lone percent sign at the end.
    if (i >= len) FormatError(format);
    const QChar type = format[i++].toLower();
    const TVarRec& arg = nextArg();
    QString text;
    int64_t iv;
    long double fv;
    switch (type.unicode()) {
      case 'd':
      case 'u': {
        if (!AsInteger(arg, iv)) FormatError(format);
        // A negative value is taken as its low 32 bits, so -1 prints as 4294967295.
        if (type == u'u' && iv < 0) iv = static_cast<int64_t>(static_cast<uint32_t>(iv));
        // Subtracting in unsigned arithmetic gives the right magnitude even for the smallest
        // int64, which has no positive counterpart.
        const quint64 magnitude = iv < 0 ? quint64(0) - quint64(iv) : quint64(iv);
        QString digits = QString::number(magnitude);
        if (precision > 0 && digits.size() < precision) digits = QString(precision - digits.size(), u'0') + digits;
        text = (iv < 0 ? QStringLiteral("-") : QString()) + digits;
        break;
      }
      case 'x': {
        if (!AsInteger(arg, iv)) FormatError(format);
        // Negative values in the 32-bit range print as 32-bit patterns, -1 as FFFFFFFF; lower ones
        // use all 64 bits.
        QString digits = QString::number(static_cast<quint64>(iv < 0 && iv >= INT32_MIN ? static_cast<uint32_t>(iv) : iv), 16).toUpper();
        if (precision > 0 && digits.size() < precision) digits = QString(precision - digits.size(), u'0') + digits;
        text = digits;
        break;
      }
      case 'f':
      case 'n':
        if (!AsFloat(arg, fv)) FormatError(format);
        text = FloatToStrFixed(fv, precision < 0 ? 2 : std::min(precision, 18), type == u'n');
        break;
      case 'm': {
        if (!AsFloat(arg, fv)) FormatError(format);
        const TFormatSettings& fs = FormatSettings();
        const QString amount = FloatToStrFixed(std::fabs(fv), precision < 0 ? fs.CurrencyDecimals : std::min(precision, 18), true);
        // The amount was formatted without its sign, so the minus can stand before the currency
        // text. It is written only if a nonzero digit survived the rounding.
        const bool neg = fv < 0 && amount.contains(QRegularExpression(QStringLiteral("[1-9]")));
        text = neg ? u'-' + fs.CurrencyString + amount : fs.CurrencyString + amount;
        break;
      }
      case 'e':
        if (!AsFloat(arg, fv)) FormatError(format);
        text = ScientificText(fv, precision < 0 ? 15 : precision);
        break;
      case 'g':
        if (!AsFloat(arg, fv)) FormatError(format);
        text = GeneralText(fv, precision < 0 ? 15 : precision);
        break;
      case 's': {
        const QString* s = std::get_if<QString>(&arg.Get());
        if (!s) FormatError(format);
        // The precision limits CP932 bytes: "%.3s" on two kanji keeps one, since the second would
        // need a fourth byte.
        text = precision >= 0 ? Cp932LeftBytes(*s, precision) : *s;
        break;
      }
      case 'p': {
        const void* const* p = std::get_if<const void*>(&arg.Get());
        if (!p) FormatError(format);
        text = IntToHex(static_cast<int64_t>(reinterpret_cast<uintptr_t>(*p)), 8);
        break;
      }
      default:
        FormatError(format);
    }
    out += Pad(text, width, leftAlign);
  }
  return out;
}
