#include "platform/db/DbFunctions.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>

namespace {

// CP932 form of every BMP character as one number: a single byte b as b << 8, a double
// byte (lead, trail) as lead << 8 | trail. The single-byte and lead-byte ranges of CP932
// do not overlap, so comparing these numbers one character at a time is the byte-order
// comparison of the CP932 texts.
const std::array<uint16_t, 65536>& Cp932Table() {
  static const std::array<uint16_t, 65536> table = [] {
    std::array<uint16_t, 65536> t{};
    for (int cp = 0; cp < 65536; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) {
        t[static_cast<size_t>(cp)] = static_cast<uint16_t>('?' << 8);
        continue;
      }
      const QChar ch(static_cast<char16_t>(cp));
      const QByteArray b = ToCp932(QStringView(&ch, 1));
      uint16_t v = static_cast<uint16_t>('?' << 8);
      if (b.size() == 1)
        v = static_cast<uint16_t>(static_cast<unsigned char>(b[0]) << 8);
      else if (b.size() >= 2)
        v = static_cast<uint16_t>(static_cast<unsigned char>(b[0]) << 8 | static_cast<unsigned char>(b[1]));
      t[static_cast<size_t>(cp)] = v;
    }
    return t;
  }();
  return table;
}

// Decodes one UTF-8 character at p (p < end); advances p.
inline uint32_t NextCodePoint(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else
    return 0xFFFD;
  while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}

int CollateCp932(void*, int na, const void* a, int nb, const void* b) {
  return CompareCp932Utf8(QByteArrayView(static_cast<const char*>(a), na),
                          QByteArrayView(static_cast<const char*>(b), nb));
}

// ---- helpers for the functions --------------------------------------------------------

bool ValueToSerial(sqlite3_value* v, double& out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      out = sqlite3_value_double(v);
      return true;
    case SQLITE_TEXT: {
      const QString text =
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
      if (ParseSqlDateLiteral(text, out)) return true;
      TDateTime d = 0;
      if (TryStrToDateTime(text, d)) {
        out = d;
        return true;
      }
      double n = 0;
      if (TryStrToFloat(text, n)) {
        out = n;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void ExtractPart(sqlite3_context* ctx, int argc, sqlite3_value** argv, int part) {
  double serial = 0;
  if (argc < 1 || !ValueToSerial(argv[0], serial) || serial < MinDateTime || serial > MaxDateTime + 1) {
    sqlite3_result_null(ctx);
    return;
  }
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDateTime(serial, y, m, d, h, n, s, ms);
  const int values[] = {y, m, d, h, n, s};
  sqlite3_result_int(ctx, values[part]);
}

void FnYear(sqlite3_context* c, int n, sqlite3_value** v) { ExtractPart(c, n, v, 0); }
void FnMonth(sqlite3_context* c, int n, sqlite3_value** v) { ExtractPart(c, n, v, 1); }
void FnDay(sqlite3_context* c, int n, sqlite3_value** v) { ExtractPart(c, n, v, 2); }
void FnHour(sqlite3_context* c, int n, sqlite3_value** v) { ExtractPart(c, n, v, 3); }
void FnMinute(sqlite3_context* c, int n, sqlite3_value** v) { ExtractPart(c, n, v, 4); }
void FnSecond(sqlite3_context* c, int n, sqlite3_value** v) { ExtractPart(c, n, v, 5); }

// CAST(x AS DATE / TIME / TIMESTAMP): the day serial, its date or its time part.
void CastDatePart(sqlite3_context* ctx, sqlite3_value* v, int which) {
  double serial = 0;
  if (sqlite3_value_type(v) == SQLITE_NULL || !ValueToSerial(v, serial)) {
    sqlite3_result_null(ctx);
    return;
  }
  if (which == 0)
    serial = DateOf(serial);
  else if (which == 1)
    serial = TimeOf(serial);
  if (which == 0 && serial == std::floor(serial))
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(serial));
  else
    sqlite3_result_double(ctx, serial);
}
void FnCastDate(sqlite3_context* c, int, sqlite3_value** v) { CastDatePart(c, v[0], 0); }
void FnCastTime(sqlite3_context* c, int, sqlite3_value** v) { CastDatePart(c, v[0], 1); }
void FnCastTimestamp(sqlite3_context* c, int, sqlite3_value** v) { CastDatePart(c, v[0], 2); }

// CAST(x AS CHAR(n)): the value as text (numbers without a trailing ".0"), cut to n CP932
// bytes on a character boundary.
void FnCastChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  QString text;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      sqlite3_result_null(ctx);
      return;
    case SQLITE_INTEGER:
      text = QString::number(sqlite3_value_int64(v));
      break;
    case SQLITE_FLOAT:
      text = FloatToStr(sqlite3_value_double(v));
      break;
    default:
      text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
      break;
  }
  if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
    const int n = sqlite3_value_int(argv[1]);
    if (n > 0 && Cp932Length(text) > n) text = Cp932LeftBytes(text, n);
  }
  const QByteArray utf8 = text.toUtf8();
  sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// A text cut to n CP932 bytes on a character boundary, as a dataset cuts what it writes
// into an alpha field; any other value as it is.
void FnCut(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  const int n = sqlite3_value_int(argv[1]);
  if (sqlite3_value_type(v) != SQLITE_TEXT || n <= 0 || sqlite3_value_bytes(v) <= n) {
    sqlite3_result_value(ctx, v);
    return;
  }
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
  if (Cp932Length(text) <= n) {
    sqlite3_result_value(ctx, v);
    return;
  }
  const QByteArray utf8 = Cp932LeftBytes(text, n).toUtf8();
  sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace

int CompareCp932Utf8(QByteArrayView a, QByteArrayView b) {
  const auto& table = Cp932Table();
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.data());
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.data());
  const unsigned char* ea = pa + a.size();
  const unsigned char* eb = pb + b.size();
  while (pa < ea && pb < eb) {
    if (*pa < 0x80 && *pb < 0x80) {
      if (*pa != *pb) return *pa < *pb ? -1 : 1;
      ++pa;
      ++pb;
      continue;
    }
    const uint32_t ca = NextCodePoint(pa, ea);
    const uint32_t cb = NextCodePoint(pb, eb);
    if (ca == cb) continue;
    const uint16_t ka = ca < 65536 ? table[ca] : static_cast<uint16_t>('?' << 8);
    const uint16_t kb = cb < 65536 ? table[cb] : static_cast<uint16_t>('?' << 8);
    if (ka != kb) return ka < kb ? -1 : 1;
    // Characters with one CP932 form (or none) stay distinct: the code point decides.
    return ca < cb ? -1 : 1;
  }
  if (pa < ea) return 1;
  if (pb < eb) return -1;
  return 0;
}

int CompareCp932(const QString& a, const QString& b) {
  const QByteArray ua = a.toUtf8();
  const QByteArray ub = b.toUtf8();
  return CompareCp932Utf8(ua, ub);
}

namespace {

// vz_tally(value, size): an aggregate counting the rows per integer value 0 .. size-1 (other
// values and non-integers are not counted), given as a blob of size 32-bit counts; null for a
// group without rows. vz_tally_at(tally, k): the count of value k, null when it is 0 (as SUM
// over no row gives null), so a pivot of many small counts costs one step a row instead of
// one aggregate per column.
constexpr int kTallyMax = 256;

struct TTally {
  int Size;
  int32_t Counts[kTallyMax];
};

void FnTallyStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* tally = static_cast<TTally*>(sqlite3_aggregate_context(ctx, sizeof(TTally)));
  if (!tally) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (tally->Size == 0) tally->Size = std::clamp(sqlite3_value_int(argv[1]), 1, kTallyMax);
  if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) return;
  const sqlite3_int64 value = sqlite3_value_int64(argv[0]);
  if (value >= 0 && value < tally->Size) ++tally->Counts[value];
}

void FnTallyFinal(sqlite3_context* ctx) {
  auto* tally = static_cast<TTally*>(sqlite3_aggregate_context(ctx, 0));
  if (!tally || tally->Size == 0) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_blob(ctx, tally->Counts, static_cast<int>(sizeof(int32_t)) * tally->Size, SQLITE_TRANSIENT);
}

void FnTallyAt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* counts = static_cast<const int32_t*>(sqlite3_value_blob(argv[0]));
  const int size = sqlite3_value_bytes(argv[0]) / static_cast<int>(sizeof(int32_t));
  const int k = sqlite3_value_int(argv[1]);
  if (!counts || k < 0 || k >= size) {
    sqlite3_result_null(ctx);
    return;
  }
  int32_t count;
  std::memcpy(&count, counts + k, sizeof count);
  if (count == 0)
    sqlite3_result_null(ctx);
  else
    sqlite3_result_int(ctx, count);
}

}  // namespace

bool ParseSqlDateLiteral(const QString& text, double& serial) {
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  TDateTime date = 0;
  if (!TryEncodeDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt(), date)) return false;
  TDateTime time = 0;
  if (m.capturedLength(4) > 0) {
    QString msText = m.captured(7);
    while (!msText.isEmpty() && msText.size() < 3) msText += u'0';
    if (!TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msText.toInt(),
                       time))
      return false;
  }
  serial = ComposeDateTime(date, time);
  return true;
}

void RegisterDbFunctions(sqlite3* db) {
  Cp932Table();
  sqlite3_create_collation(db, Cp932CollationName, SQLITE_UTF8, nullptr, CollateCp932);
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "vz_year", 1, flags, nullptr, FnYear, nullptr, nullptr);
  sqlite3_create_function(db, "vz_month", 1, flags, nullptr, FnMonth, nullptr, nullptr);
  sqlite3_create_function(db, "vz_day", 1, flags, nullptr, FnDay, nullptr, nullptr);
  sqlite3_create_function(db, "vz_hour", 1, flags, nullptr, FnHour, nullptr, nullptr);
  sqlite3_create_function(db, "vz_minute", 1, flags, nullptr, FnMinute, nullptr, nullptr);
  sqlite3_create_function(db, "vz_second", 1, flags, nullptr, FnSecond, nullptr, nullptr);
  sqlite3_create_function(db, "vz_date", 1, flags, nullptr, FnCastDate, nullptr, nullptr);
  sqlite3_create_function(db, "vz_time", 1, flags, nullptr, FnCastTime, nullptr, nullptr);
  sqlite3_create_function(db, "vz_timestamp", 1, flags, nullptr, FnCastTimestamp, nullptr, nullptr);
  sqlite3_create_function(db, "vz_char", 1, flags, nullptr, FnCastChar, nullptr, nullptr);
  sqlite3_create_function(db, "vz_char", 2, flags, nullptr, FnCastChar, nullptr, nullptr);
  sqlite3_create_function(db, "vz_cut", 2, flags, nullptr, FnCut, nullptr, nullptr);
  sqlite3_create_function(db, "vz_tally", 2, flags, nullptr, nullptr, FnTallyStep, FnTallyFinal);
  sqlite3_create_function(db, "vz_tally_at", 2, flags, nullptr, FnTallyAt, nullptr, nullptr);
}
