#include "core/support/XvUtils.h"

#include "VesmarVersion.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

// ---- files and folders ---------------------------------------------------------------------

QString GetTempFolder() {
  const QString path = QDir::tempPath();
  if (path.isEmpty()) throw Exception(QStringLiteral("一時領域の取得に失敗しました"));
  return IncludeTrailingPathDelimiter(path);
}

namespace {

// Folder and name pattern of a mask; "*.*" stands for every name as on Windows.
void SplitMask(const QString& mask, QString& folder, QString& pattern) {
  folder = ExtractFilePath(NormalizePath(mask));
  pattern = ExtractFileName(NormalizePath(mask));
  if (folder.isEmpty()) folder = QStringLiteral(".");
  if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
}

QFileInfoList FindEntries(const QString& mask, QDir::Filters filters) {
  QString folder, pattern;
  SplitMask(mask, folder, pattern);
  if (pattern.isEmpty()) return {};
  QDir dir(folder);
  return dir.entryInfoList({pattern}, filters | QDir::NoDotAndDotDot, QDir::Name);
}

bool CopyOneFile(const QString& source, const QString& target) {
  if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return false;
  if (QFileInfo::exists(target) && !QFile::remove(target)) return false;
  return QFile::copy(source, target);
}

}  // namespace

int CountFiles(const QString& mask, int attributes) {
  QDir::Filters filters = QDir::Files;
  if (attributes & faDirectory) filters |= QDir::Dirs;
  if (attributes & faHidden) filters |= QDir::Hidden;
  if (attributes & faSysFile) filters |= QDir::System;
  return static_cast<int>(FindEntries(mask, filters).size());
}

int CountFilesOfMasks(const QStringList& masks, int attributes) {
  int n = 0;
  for (const QString& mask : masks) n += CountFiles(mask, attributes);
  return n;
}

int CopyFiles(const QString& sourceMask, const QString& targetFolder) {
  const QString folder = IncludeTrailingPathDelimiter(NormalizePath(targetFolder));
  int copied = 0;
  for (const QFileInfo& info : FindEntries(sourceMask, QDir::Files | QDir::Hidden | QDir::System)) {
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    if (CopyOneFile(info.filePath(), folder + info.fileName())) ++copied;
  }
  return copied;
}

bool ShellCopyFiles(const QString& source, const QString& target) {
  const QString to = NormalizePath(target);
  const QFileInfoList files = FindEntries(source, QDir::Files | QDir::Hidden | QDir::System);
  if (files.isEmpty()) return false;
  const bool intoFolder =
      files.size() > 1 || DirectoryExists(to) || IsPathDelimiter(target.isEmpty() ? QChar() : target.back());
  if (intoFolder && !DirectoryExists(to) && !ForceDirectories(to)) return false;
  bool ok = true;
  for (const QFileInfo& info : files) {
    const QString dest = intoFolder ? IncludeTrailingPathDelimiter(to) + info.fileName() : to;
    if (!CopyOneFile(info.filePath(), dest)) ok = false;
  }
  return ok;
}

// ---- version texts ---------------------------------------------------------------------------

QString GetFileProductVersion(const QString& fileName) {
  const QString self = QCoreApplication::applicationFilePath();
  if (fileName.isEmpty() || self.isEmpty()) return QString();
  const QFileInfo a(NormalizePath(fileName)), b(self);
  const QString pa = a.canonicalFilePath(), pb = b.canonicalFilePath();
  if (pa.isEmpty() || pa != pb) return QString();
  return QStringLiteral(VESMAR_VERSION_TEXT);
}

namespace {
QStringList VersionParts(const QString& text) {
  TStringList parts;
  parts.Delimiter = u'.';
  parts.SetDelimitedText(text);
  return parts.ToQStringList();
}
}  // namespace

int VersionToNumber(const QString& text) {
  QString joined;
  for (const QString& part : VersionParts(text))
    joined += QStringLiteral("%1").arg(StrToIntDef(part, 0), 3, 10, QLatin1Char('0'));
  // A negative part gives "-01"-like digits inside the text, which then does not read.
  int value = 0;
  return TryStrToInt(joined, value) ? value : 0;
}

int CompareVersions(const QString& a, const QString& b) {
  const QStringList pa = VersionParts(a), pb = VersionParts(b);
  const qsizetype n = std::max(pa.size(), pb.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int64_t x = i < pa.size() ? StrToInt64Def(pa[i], 0) : 0;
    const int64_t y = i < pb.size() ? StrToInt64Def(pb[i], 0) : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// ---- dates -------------------------------------------------------------------------------------

int DaysDiff(TDateTime a, TDateTime b) { return static_cast<int>(Trunc(a) - Trunc(b)); }

bool IsDateBetween(bool inclusive, TDateTime date, TDateTime start, TDateTime end) {
  const int64_t d = Trunc(date), s = Trunc(start), e = Trunc(end);
  return inclusive ? (s <= d && d <= e) : (s < d && d < e);
}

// ---- Japanese text ---------------------------------------------------------------------------

namespace {

// The 80 katakana of the table in its order.
const char16_t kKatakana[] =
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    u"ガギグゲゴザジズゼゾダヂヅデド"
    u"バビブベボ"
    u"パピプペポ"
    u"ァィゥェォャュョッ";
constexpr int kKanaCount = 80;
static_assert(sizeof(kKatakana) / sizeof(char16_t) == kKanaCount + 1);

struct KanaMaps {
  QHash<char16_t, char16_t> ToHiragana;  // every key of the kana table
  QHash<char16_t, bool> Hiragana;        // the hiragana set
  KanaMaps() {
    for (int i = 0; i < kKanaCount; ++i) {
      const char16_t k = kKatakana[i], h = char16_t(k - 0x60);
      ToHiragana.insert(k, h);
      ToHiragana.insert(h, h);
      Hiragana.insert(h, true);
    }
    ToHiragana.insert(0x3000, u' ');
    ToHiragana.insert(u' ', u' ');
    Hiragana.insert(0x30FC, true);  // ー
    Hiragana.insert(0x3000, true);  // full-width space
  }
};

const KanaMaps& Kana() {
  static const KanaMaps maps;
  return maps;
}

}  // namespace

void FillKanaTable(TStringList* strings) {
  strings->Clear();
  for (int i = 0; i < kKanaCount; ++i)
    strings->Add(QChar(kKatakana[i]) + QStringLiteral("=") + QChar(char16_t(kKatakana[i] - 0x60)));
  for (int i = 0; i < kKanaCount; ++i) {
    const QChar h(char16_t(kKatakana[i] - 0x60));
    strings->Add(h + QStringLiteral("=") + h);
  }
  strings->Add(QStringLiteral("\u3000= "));
  strings->Add(QStringLiteral(" = "));
}

const TStringList& KanaTable() {
  static const TStringList table = [] {
    TStringList t;
    FillKanaTable(&t);
    return t;
  }();
  return table;
}

bool IsHiraganaChar(const QString& text) {
  return text.size() == 1 && IsCp932DoubleByte(text[0]) && Kana().Hiragana.contains(text[0].unicode());
}

bool IsHiraganaText(const QString& text) {
  for (QChar c : text)
    if (!IsHiraganaChar(QString(c))) return false;
  return true;
}

QString KatakanaToHiragana(const QString& text) {
  const auto& map = Kana().ToHiragana;
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    auto it = map.constFind(c.unicode());
    if (it != map.constEnd()) out += QChar(it.value());
  }
  return out;
}

void SplitInHalf(const QString& text, QString& first, QString& second) {
  const qsizetype half = (text.size() + 1) / 2;
  first = Trim(text.left(half));
  second = Trim(text.mid(half));
}

bool SplitName(const QString& name, QString& first, QString& second, bool cutInHalf) {
  QString s = name;
  s.replace(QChar(0x3000), u' ');
  const qsizetype p = s.indexOf(u' ');
  if (p >= 0) {
    first = s.left(p);
    second = s.mid(p + 1);
  } else if (cutInHalf) {
    SplitInHalf(s, first, second);
  } else {
    first = s;
    second.clear();
  }
  first = Trim(first);
  second = Trim(second);
  return true;
}

void SplitKanaName(const QString& name, QString& first, QString& second, bool cutInHalf) {
  first.clear();
  second.clear();
  const QString s = Trim(ToFullWidth(name));
  if (s.isEmpty()) return;
  SplitName(KatakanaToHiragana(s), first, second, cutInHalf);
}

QString ExtractDigits(const QString& text) {
  QString out;
  for (QChar c : Trim(ToHalfWidth(text)))
    if (c >= u'0' && c <= u'9') out += c;
  return out;
}

// ---- numbers and texts -----------------------------------------------------------------------

long double MoneyTextToFloat(const QString& text, long double defaultValue) {
  QString s = text;
  s.remove(u',');
  s.remove(u'\\');
  s.remove(QChar(0x00A5));
  s = Trim(s);
  if (s.isEmpty()) return defaultValue;
  long double value = 0;
  return TryStrToFloat(s, value) ? value : defaultValue;
}

QString ReplaceAllText(const QString& text, const QString& oldPattern, const QString& newPattern) {
  if (oldPattern.isEmpty()) return text;
  QString s = text;
  return s.replace(oldPattern, newPattern, Qt::CaseSensitive);
}

// ---- fonts -----------------------------------------------------------------------------------

QString FontToText(const QFont& font, TColor color) {
  int size = font.pointSize();
  if (size <= 0 && font.pixelSize() > 0)
    size = static_cast<int>(RoundHalfAway(font.pixelSize() * 72.0 / 96.0));
  TStringList fields;
  fields.Add(font.family());
  fields.Add(IntToStr(size));
  fields.Add(ColorToString(color));
  for (bool on : {font.bold(), font.italic(), font.underline(), font.strikeOut()})
    fields.Add(on ? QStringLiteral("1") : QStringLiteral("0"));
  return fields.CommaText();
}

void TextToFont(QFont* font, TColor* color, const QString& text) {
  if (!font) return;
  TStringList fields;
  fields.SetCommaText(text);
  font->setFamily(fields.Strings(0));  // a text without fields raises the index error
  int size = 0;
  if (fields.Count() > 1 && TryStrToInt(fields[1], size) && size > 0) font->setPointSize(size);
  TColor c;
  if (color && fields.Count() > 2 && TryStringToColor(fields[2], c)) *color = c;
  auto flag = [&fields](int index) { return fields.Count() > index && StrToIntDef(fields[index], 0) != 0; };
  font->setBold(flag(3));
  font->setItalic(flag(4));
  font->setUnderline(flag(5));
  font->setStrikeOut(flag(6));
}

// ---- rectangles ------------------------------------------------------------------------------

QRect OffsetRectEdges(const QRect& rect, int left, int right, int top, int bottom) {
  return rect.adjusted(left, top, right, bottom);
}

// ---- mail addresses --------------------------------------------------------------------------

const char* const MobileMailDomains =
    "DOCOMO.NE.JP;EZWEB.NE.JP;AU.COM;SOFTBANK.NE.JP;I.SOFTBANK.JP;YMOBILE.NE.JP;EMNET.NE.JP;PDX.NE.JP";

bool CheckMailAddress(const QString& address, bool& mobile) {
  for (QChar c : address)
    if (!IsCp932Mappable(c) || IsCp932DoubleByte(c) || c.isSurrogate()) return false;
  const qsizetype at = address.indexOf(u'@');
  if (at < 0 || at == address.size() - 1) return false;
  const QString fromAt = address.mid(at);
  if (!fromAt.contains(u'.') || fromAt.endsWith(u'.')) return false;
  // A carrier's domain matches as a whole: "NE.JP" is no carrier, though carriers end with it.
  const QString domain = UpperCase(address.mid(at + 1));
  mobile = QString::fromLatin1(MobileMailDomains).split(u';', Qt::SkipEmptyParts).contains(domain);
  return true;
}

// ---- scrambler -------------------------------------------------------------------------------

QByteArray ScrambleText(const QByteArray& text, uint8_t key) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^ static_cast<uint8_t>((key + i + 1) & 0xFF));
  return out;
}

QByteArray UnscrambleText(const QByteArray& text, uint8_t key) { return ScrambleText(text, key); }

QByteArray ScrambleString(const QString& text, uint8_t key) { return ScrambleText(ToCp932(text), key); }

QString UnscrambleString(const QByteArray& scrambled, uint8_t key) {
  return FromCp932(UnscrambleText(scrambled, key));
}
