/*
 * Provides class names and error texts, number parsing and formatting, string helpers and path
 * helpers as free functions without shared state. The Try functions decide whether a number text
 * is valid; the StrTo functions wrap them and either raise EConvertError or return a default. Path
 * helpers that split or extend names work on the text alone and accept both delimiters, while
 * those that reach the file system pass names through NormalizePath first. Case handling comes in
 * two kinds: one touches only a-z, the other uses Qt's Unicode rules.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/SharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cxxabi.h>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <typeinfo>

// The demangler allocates its result with malloc, so it is released with free, which also accepts
// the null of a failed call. On failure the mangled name itself is returned.
QString DemangleTypeName(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && d ? d : mangled);
  std::free(d);
  return name;
}

// TObject has a virtual destructor, so typeid gives the class of the actual object and derived
// classes need no override.
QString TObject::ClassName() const { return DemangleTypeName(typeid(*this).name()); }

// The UTF-8 copy is made from FMessage because message has already been moved from. This relies on
// FMessage being declared before FUtf8.
Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

// Both copies must change together, as Message and what read different ones. A pointer obtained
// from what earlier is no longer valid afterwards.
void Exception::SetMessage(const QString& message) {
  FMessage = message;
  FUtf8 = message.toUtf8();
}

QString Exception::ClassName() const { return DemangleTypeName(typeid(*this).name()); }

void RaiseListIndexError(int index) {
  throw EListError(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index));
}

void RaiseAssignError(const TObject* source, const TObject* target) {
  throw EAssignError((source ? source->ClassName() : QStringLiteral("nil")) + QStringLiteral(" を ") +
                     (target ? target->ClassName() : QStringLiteral("nil")) + QStringLiteral(" に代入できません"));
}

// ---- numbers -------------------------------------------------------------------------

int64_t Round(double value) { return static_cast<int64_t>(std::nearbyint(value)); }
// Both Round overloads follow the current floating-point rounding mode, whose default sends ties
// to even. The value must fit int64_t, because the conversion is undefined outside that range.
int64_t Round(long double value) { return static_cast<int64_t>(std::nearbyintl(value)); }
int64_t RoundHalfAway(double value) { return static_cast<int64_t>(std::round(value)); }
int64_t Trunc(double value) { return static_cast<int64_t>(std::trunc(value)); }
// The fraction keeps the sign of the value: -2.5 gives -0.5.
double Frac(double value) { return value - std::trunc(value); }
double Int(double value) { return std::trunc(value); }

QString IntToStr(int64_t value) { return QString::number(value); }

// digits is a minimum width: 255 with 4 gives 00FF. Negative values show their 64-bit pattern, so
// -1 gives sixteen F whatever smaller width is asked for.
QString IntToHex(int64_t value, int digits) {
  return QStringLiteral("%1").arg(static_cast<quint64>(value), digits, 16, QLatin1Char('0')).toUpper();
}

namespace {
// Shared parser behind the integer functions. lo and hi bound the result, and hi also tells
// whether the caller wants 32 or 64 bits. out is written only on success.
bool ParseInt64(const QString& text, int64_t& out, int64_t lo, int64_t hi) {
  int i = 0;
  const int n = text.size();
  while (i < n && text[i].unicode() <= ' ') ++i;
  bool neg = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    neg = text[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < n && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Refuses an empty text, a lone sign and a prefix without digits, such as "$".
  if (i >= n) return false;
  unsigned __int128 acc = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    acc = acc * base + d;
    // Stopping just above 64 bits keeps acc from overflowing however long the text is: at most
    // 2^64 is carried into the next multiplication by 16.
    if (acc > (static_cast<unsigned __int128>(1) << 64)) return false;
  }
  // The sign is applied in 128 bits, so the magnitude of the lowest int64_t, one more than the
  // highest, can still be negated.
  __int128 v = neg ? -static_cast<__int128>(acc) : static_cast<__int128>(acc);
  // Hexadecimal texts may give the bit pattern of a negative number ($FFFFFFFF = -1 for int).
  if (base == 16 && !neg && hi == std::numeric_limits<int32_t>::max() && acc <= 0xFFFFFFFFu) {
    // $FFFFFFFE is 4294967294 and becomes -2. A larger value such as $100000000 misses this branch
    // and fails the range test below.
    out = static_cast<int32_t>(static_cast<uint32_t>(acc));
    return true;
  }
  if (base == 16 && !neg && hi == std::numeric_limits<int64_t>::max() &&
      acc <= std::numeric_limits<uint64_t>::max()) {
    out = static_cast<int64_t>(static_cast<uint64_t>(acc));
    return true;
  }
  // Signed hexadecimal is treated as a plain number: for int, -$80000000 equals lo and passes,
  // -$80000001 does not.
  if (v < lo || v > hi) return false;
  out = static_cast<int64_t>(v);
  return true;
}
}  // namespace

bool TryStrToInt(const QString& text, int& value) {
  int64_t v;
  if (!ParseInt64(text, v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
    return false;
  value = static_cast<int>(v);
  return true;
}

bool TryStrToInt64(const QString& text, int64_t& value) {
  return ParseInt64(text, value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int StrToInt(const QString& text) {
  int v;
  if (!TryStrToInt(text, v))
    throw EConvertError(QStringLiteral("'%1' は有効な整数値ではありません").arg(text));
  return v;
}

int StrToIntDef(const QString& text, int defaultValue) {
  int v;
  return TryStrToInt(text, v) ? v : defaultValue;
}

int64_t StrToInt64Def(const QString& text, int64_t defaultValue) {
  int64_t v;
  return TryStrToInt64(text, v) ? v : defaultValue;
}

// The form is checked by hand first, so that the other notations strtold understands, such as inf,
// nan or hexadecimal, are refused.
bool TryStrToFloat(const QString& text, long double& value) {
  const QString t = Trim(text);
  if (t.isEmpty()) return false;
  // Only plain decimal notation: digits, one point, optional exponent.
  int i = 0;
  const int n = t.size();
  if (t[i] == u'+' || t[i] == u'-') ++i;
  int digits = 0;
  // isDigit also accepts digits of other scripts, full-width ones among them; the limit of 128
  // leaves only 0 to 9.
  while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
    ++i;
    ++digits;
  }
  if (i < n && t[i] == u'.') {
    ++i;
    while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
      ++i;
      ++digits;
    }
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, "." alone does not.
  if (digits == 0) return false;
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    int ed = 0;
    while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
      ++i;
      ++ed;
    }
    if (ed == 0) return false;
  }
  if (i != n) return false;
  const QByteArray latin = t.toLatin1();
  char* end = nullptr;
  value = std::strtold(latin.constData(), &end);
  // strtold takes its decimal point from the C locale. If that differs, it stops early, and this
  // test refuses the text instead of accepting a cut-off number.
  return end && *end == '\0';
}

bool TryStrToFloat(const QString& text, double& value) {
  long double v;
  if (!TryStrToFloat(text, v)) return false;
  value = static_cast<double>(v);
  return true;
}

double StrToFloat(const QString& text) {
  double v;
  if (!TryStrToFloat(text, v))
    throw EConvertError(QStringLiteral("'%1' は有効な浮動小数点数値ではありません").arg(text));
  return v;
}

double StrToFloatDef(const QString& text, double defaultValue) {
  double v;
  return TryStrToFloat(text, v) ? v : defaultValue;
}

QString FloatToStr(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Also catches negative zero, which would otherwise come out with a minus sign.
  if (value == 0) return QStringLiteral("0");
  char buf[64];
  // The exponent is read from the rounded text, so a carry is already in it: 999999999999999.9
  // prints as 1.00000000000000e+15 and ends up as 1E15.
  std::snprintf(buf, sizeof buf, "%.14e", value);  // 15 significant digits
  // buf: [-]d.dddddddddddddde[+-]xx
  QString s = QString::fromLatin1(buf);
  const int epos = s.indexOf(u'e');
  const int exponent = s.mid(epos + 1).toInt();
  const bool neg = s.startsWith(u'-');
  QString digits = s.mid(neg ? 1 : 0, epos - (neg ? 1 : 0)).remove(u'.');
  while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);
  QString out;
  // Plain notation covers exponents -4 to 14, so 0.0001 stays as it is and 0.00001 becomes 1E-5.
  if (exponent >= 15 || exponent < -4) {
    out = digits.left(1);
    if (digits.size() > 1) out += u'.' + digits.mid(1);
    out += u'E' + QString::number(exponent);
  } else if (exponent >= 0) {
    if (digits.size() <= exponent + 1) {
      // Puts back zeros that were stripped from a whole number: 1200 has digits "12" and exponent
      // 3, so two zeros are added.
      out = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
      // 1234.5 has digits "12345" and exponent 3, so the point goes after the fourth digit.
      out = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
  } else {
    // 0.05 has digit "5" and exponent -2, which puts one zero between the point and the digit.
    out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
  }
  return neg ? u'-' + out : out;
}

// ---- strings -------------------------------------------------------------------------

QString Trim(const QString& s) {
  // The second loop stops at b, so a text of blanks gives an empty string. The full-width space
  // lies above the blank and is kept.
  int b = 0, e = s.size();
  while (b < e && s[b].unicode() <= ' ') ++b;
  while (e > b && s[e - 1].unicode() <= ' ') --e;
  return s.mid(b, e - b);
}

QString TrimLeft(const QString& s) {
  int b = 0;
  while (b < s.size() && s[b].unicode() <= ' ') ++b;
  return s.mid(b);
}

QString TrimRight(const QString& s) {
  int e = s.size();
  while (e > 0 && s[e - 1].unicode() <= ' ') --e;
  return s.left(e);
}

int Pos(const QString& sub, const QString& s) {
  // Without this test an empty sub would be found at the start and give 1.
  if (sub.isEmpty()) return 0;
  return s.indexOf(sub) + 1;
}

QString Copy(const QString& s, int index, int count) {
  // Moving the start up to 1 does not shorten count: Copy("abc", 0, 2) gives "ab".
  if (index < 1) index = 1;
  if (count <= 0 || index > s.size()) return QString();
  return s.mid(index - 1, count);
}

namespace {
char16_t AsciiUpper(char16_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
char16_t AsciiLower(char16_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
}  // namespace

// Letters are folded to upper case, which affects the order: "_" sorts after every letter a-z. If
// one text begins with the other, the shorter comes first.
int CompareText(const QString& a, const QString& b) {
  const int n = std::min(a.size(), b.size());
  for (int i = 0; i < n; ++i) {
    const int d = int(AsciiUpper(a[i].unicode())) - int(AsciiUpper(b[i].unicode()));
    if (d) return d;
  }
  return a.size() - b.size();
}

bool SameText(const QString& a, const QString& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

QString UpperCase(const QString& s) {
  QString r = s;
  for (QChar& c : r) c = QChar(AsciiUpper(c.unicode()));
  return r;
}

QString LowerCase(const QString& s) {
  QString r = s;
  for (QChar& c : r) c = QChar(AsciiLower(c.unicode()));
  return r;
}

// Qt applies full Unicode mappings here, so the result can be longer than s, as when ß becomes SS.
QString AnsiUpperCase(const QString& s) { return s.toUpper(); }
QString AnsiLowerCase(const QString& s) { return s.toLower(); }
bool AnsiSameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
int AnsiCompareText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); }
int AnsiCompareStr(const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive); }

QString QuotedStr(const QString& s) { return AnsiQuotedStr(s, u'\''); }

QString AnsiQuotedStr(const QString& s, QChar quote) {
  QString r;
  r.reserve(s.size() + 2);
  r += quote;
  for (QChar c : s) {
    r += c;
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

// Reading stops at the closing quote and drops what follows it; if that quote is missing,
// everything up to the end is returned.
QString AnsiDequotedStr(const QString& s, QChar quote) {
  if (s.isEmpty() || s[0] != quote) return s;
  QString r;
  int i = 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r += quote;
        i += 2;
        continue;
      }
      return r;  // closing quote
    }
    r += s[i++];
  }
  return r;
}

// Scans from left to right and does not search the inserted text again, so replacing "a" by "aa"
// ends. Matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
QString StringReplaceAll(const QString& s, const QString& oldPattern, const QString& newPattern,
                         bool ignoreCase) {
  // An empty pattern would match at each position without moving i forward, and the loop would not
  // end.
  if (oldPattern.isEmpty()) return s;
  QString r;
  int i = 0;
  while (i < s.size()) {
    const QStringView rest = QStringView(s).mid(i, oldPattern.size());
    const bool hit = rest.size() == oldPattern.size() &&
                     (ignoreCase ? CompareText(rest.toString(), oldPattern) == 0 : rest == oldPattern);
    if (hit) {
      r += newPattern;
      i += oldPattern.size();
    } else {
      r += s[i++];
    }
  }
  return r;
}

QString StringOfChar(QChar c, int count) { return count > 0 ? QString(count, c) : QString(); }

// ---- file names ----------------------------------------------------------------------

bool IsPathDelimiter(QChar c) { return c == u'/' || c == u'\\'; }

QString IncludeTrailingPathDelimiter(const QString& path) {
  if (!path.isEmpty() && IsPathDelimiter(path.back())) return path;
  return path + u'/';
}

// Strips repeated delimiters but keeps the last character, so "/" remains the root.
QString ExcludeTrailingPathDelimiter(const QString& path) {
  QString p = path;
  while (p.size() > 1 && IsPathDelimiter(p.back())) p.chop(1);
  return p;
}

namespace {
// Gives -1 without a delimiter. Callers that add 1 then get an empty path and the whole text as
// the file name.
int LastDelimiter(const QString& s) {
  for (int i = s.size() - 1; i >= 0; --i)
    if (IsPathDelimiter(s[i])) return i;
  return -1;
}
}  // namespace

QString ExtractFilePath(const QString& fileName) { return fileName.left(LastDelimiter(fileName) + 1); }

QString ExtractFileDir(const QString& fileName) {
  const int i = LastDelimiter(fileName);
  if (i < 0) return QString();
  // For a name directly under the root the delimiter is the folder, so "/a" gives "/" and not an
  // empty text.
  if (i == 0) return fileName.left(1);
  return fileName.left(i);
}

QString ExtractFileName(const QString& fileName) { return fileName.mid(LastDelimiter(fileName) + 1); }

QString ExtractFileExt(const QString& fileName) {
  // Searching the name alone keeps a dot in a folder from counting: "a.b/c" has no extension.
  const QString name = ExtractFileName(fileName);
  const int dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& ext) {
  const int slash = LastDelimiter(fileName);
  const int dot = fileName.lastIndexOf(u'.');
  // A dot before the last delimiter belongs to a folder, so "a.b/c" with ".txt" becomes
  // "a.b/c.txt". Without dot and delimiter both are -1 and ext is appended.
  if (dot > slash) return fileName.left(dot) + ext;
  return fileName + ext;
}

QString NormalizePath(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  return p;
}

bool IsPathInside(const QString& path, const QString& folder) {
#ifdef Q_OS_WIN
  constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
  constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif
  // The closing "/" makes the match end at a folder boundary; otherwise "/data2/x" would count as
  // inside "/data".
  const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
  return path.size() > base.size() && path.startsWith(base, kCase);
}

bool FileExists(const QString& fileName) {
  const QFileInfo fi(NormalizePath(fileName));
  return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const QString& dir) { return QFileInfo(NormalizePath(dir)).isDir(); }

bool ForceDirectories(const QString& dir) {
  if (dir.isEmpty()) return false;
  // Inside a shared (group-writable) folder the new folders are shared as well.
  return CreateSharedFolders(NormalizePath(ExcludeTrailingPathDelimiter(dir)));
}

bool DeleteFile(const QString& fileName) { return QFile::remove(NormalizePath(fileName)); }

bool RenameFile(const QString& oldName, const QString& newName) {
  const QString to = NormalizePath(newName);
  // An existing file or folder under the new name makes the call fail; nothing is replaced.
  if (QFileInfo::exists(to)) return false;
  return QFile::rename(NormalizePath(oldName), to);
}

QString ExceptionMessage(const std::exception& e) {
  // Finds an Exception behind the standard base reference and takes its QString directly; other
  // errors have their what text read as UTF-8.
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}
