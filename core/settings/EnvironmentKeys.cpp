#include "core/settings/EnvironmentKeys.h"

#include "core/settings/EnvironmentSecrets.h"
#include "platform/rtl/Formats.h"

#include <QDir>

namespace {

QString& PathBase() {
  static QString base;
  return base;
}

QString BreaksToBR(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
  s.replace(u'\r', QStringLiteral("<BR>"));
  s.replace(u'\n', QStringLiteral("<BR>"));
  return s;
}

}  // namespace

void SetSettingsPathBase(const QString& folder) {
  PathBase() = folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(NormalizePath(folder));
}

const QString& SettingsPathBase() { return PathBase(); }

QString ResolveSettingsPath(const QString& path) {
  const QString p = NormalizePath(path);
  if (p.isEmpty() || PathBase().isEmpty() || !QDir::isRelativePath(p)) return p;
  QString resolved = QDir::cleanPath(PathBase() + p);
  if (p.endsWith(u'/')) resolved = IncludeTrailingPathDelimiter(resolved);
  return resolved;
}

QString StoredSettingsPath(const QString& path) {
  const QString p = NormalizePath(path);
  const QString& base = PathBase();
  if (p.isEmpty() || base.isEmpty() || QDir::isRelativePath(p)) return p;
  const QString clean = QDir::cleanPath(p);
  if (IncludeTrailingPathDelimiter(clean) == base) return QStringLiteral(".");
  if (!IsPathInside(clean, base)) return p;
  QString stored = clean.mid(base.size());
  if (p.endsWith(u'/')) stored = IncludeTrailingPathDelimiter(stored);
  return stored;
}

int KeyValueIndexOf(TKeyKind kind) {
  switch (kind) {
    case TKeyKind::Bool:
      return 0;
    case TKeyKind::Byte:
      return 1;
    case TKeyKind::Int:
    case TKeyKind::Color:
      return 2;
    case TKeyKind::Float5:
      return 3;
    case TKeyKind::Float:
    case TKeyKind::Time:
    case TKeyKind::TimeLong:
    case TKeyKind::DateTime:
    case TKeyKind::DateYmd:
    case TKeyKind::DateOrEmpty:
      return 4;
    case TKeyKind::String:
    case TKeyKind::Text:
    case TKeyKind::TextAnyBR:
    case TKeyKind::Scrambled:
    case TKeyKind::MailScrambled:
    case TKeyKind::Path:
      return 5;
    case TKeyKind::Set:
      return 6;
  }
  return 5;
}

TKeyValue ZeroKeyValue(TKeyKind kind) {
  switch (KeyValueIndexOf(kind)) {
    case 0:
      return false;
    case 1:
      return uint8_t{0};
    case 2:
      return 0;
    case 3:
      return 0.0f;
    case 4:
      return 0.0;
    case 6:
      return TIntSet();
    default:
      return QString();
  }
}

TIntSet TextToIntSet(const QString& text, int accept) {
  TStringList items;
  items.SetCommaText(text);
  TIntSet set;
  for (int i = 0; i < items.Count(); ++i) {
    int n;
    if (TryStrToInt(Trim(items[i]), n) && n >= 0 && n <= accept) set.Include(n);
  }
  return set;
}

QString IntSetToText(const TIntSet& set, int write) {
  QStringList parts;
  for (int m = 0; m <= write && m < 256; ++m)
    if (set.Contains(m)) parts << IntToStr(m);
  return parts.join(u',');
}

bool DecodeKeyText(TKeyKind kind, const QString& text, int setAccept, TKeyValue& value) {
  const QString t = Trim(text);
  switch (kind) {
    case TKeyKind::Bool: {
      int n;
      if (!TryStrToInt(t, n)) return false;
      value = n != 0;
      return true;
    }
    case TKeyKind::Byte: {
      int n;
      if (!TryStrToInt(t, n) || n < 0 || n > 255) return false;
      value = static_cast<uint8_t>(n);
      return true;
    }
    case TKeyKind::Int:
    case TKeyKind::Color: {
      int n;
      if (kind == TKeyKind::Int ? !TryStrToInt(t, n) : !TryStringToColor(t, n)) return false;
      value = n;
      return true;
    }
    case TKeyKind::Float:
    case TKeyKind::Float5: {
      double d;
      if (!TryStrToFloat(t, d)) return false;
      if (kind == TKeyKind::Float5)
        value = static_cast<float>(d);
      else
        value = d;
      return true;
    }
    case TKeyKind::Time:
    case TKeyKind::TimeLong:
    case TKeyKind::DateTime:
    case TKeyKind::DateYmd: {
      TDateTime d;
      const bool ok = kind == TKeyKind::DateTime  ? TryStrToDateTime(t, d)
                      : kind == TKeyKind::DateYmd ? TryStrToDate(t, d)
                                                  : TryStrToTime(t, d);
      if (!ok) return false;
      value = d;
      return true;
    }
    case TKeyKind::DateOrEmpty: {
      // A text that is no date (also an empty one) is the date 0.
      TDateTime d;
      value = TryStrToDate(t, d) ? d : 0.0;
      return true;
    }
    case TKeyKind::String:
      value = text;
      return true;
    case TKeyKind::Path:
      value = ResolveSettingsPath(text);
      return true;
    case TKeyKind::Text:
      value = StringReplaceAll(text, QStringLiteral("<BR>"), QStringLiteral("\r\n"));
      return true;
    case TKeyKind::TextAnyBR:
      value = StringReplaceAll(text, QStringLiteral("<BR>"), QStringLiteral("\r\n"), true);
      return true;
    case TKeyKind::Scrambled:
      value = DecodeStoredPassword(text, TScrambleForm::Slip);
      return true;
    case TKeyKind::MailScrambled:
      value = DecodeStoredPassword(text, TScrambleForm::Mail);
      return true;
    case TKeyKind::Set:
      value = TextToIntSet(text, setAccept);
      return true;
  }
  return false;
}

QString EncodeKeyValue(TKeyKind kind, const TKeyValue& value, int setWrite) {
  switch (kind) {
    case TKeyKind::Bool:
      return std::get<bool>(value) ? QStringLiteral("1") : QStringLiteral("0");
    case TKeyKind::Byte:
      return IntToStr(std::get<uint8_t>(value));
    case TKeyKind::Int:
      return IntToStr(std::get<int>(value));
    case TKeyKind::Color:
      return ColorToString(std::get<int>(value));
    case TKeyKind::Float:
      return FloatToStr(std::get<double>(value));
    case TKeyKind::Float5:
      return FormatFloat(QStringLiteral("0.00000"), static_cast<double>(std::get<float>(value)));
    case TKeyKind::Time:
      return FormatDateTime(QStringLiteral("hh:nn:ss"), std::get<double>(value));
    case TKeyKind::TimeLong:
      return FormatDateTime(FormatSettings().LongTimeFormat, std::get<double>(value));
    case TKeyKind::DateTime:
      return DateTimeToStr(std::get<double>(value));
    case TKeyKind::DateYmd:
      return FormatDateTime(QStringLiteral("yyyy/mm/dd"), std::get<double>(value));
    case TKeyKind::DateOrEmpty: {
      const double d = std::get<double>(value);
      return d <= 0 ? QString() : DateToStr(d);
    }
    case TKeyKind::String:
      return std::get<QString>(value);
    case TKeyKind::Path:
      return StoredSettingsPath(std::get<QString>(value));
    case TKeyKind::Text:
    case TKeyKind::TextAnyBR:
      return BreaksToBR(std::get<QString>(value));
    case TKeyKind::Scrambled:
      return EncodeStoredPassword(std::get<QString>(value), TScrambleForm::Slip);
    case TKeyKind::MailScrambled:
      return EncodeStoredPassword(std::get<QString>(value), TScrambleForm::Mail);
    case TKeyKind::Set:
      return IntSetToText(std::get<TIntSet>(value), setWrite);
  }
  return QString();
}

bool ReadKeyText(const TCustomIniFile& ini, const QString& section, const QString& key, QString& text) {
  if (!ini.ValueExists(section, key)) return false;
  text = ini.ReadString(section, key, QString());
  return true;
}

bool KeyIntRange(unsigned flags, int& low, int& high) {
  low = 0;
  if (flags & kfShortId) {
    high = 32767;
    return true;
  }
  return false;
}

QString RangeMessage(const QString& section, const QString& key, const QString& text, int low, int high) {
  return QStringLiteral("設定 [%1] %2 の値 \"%3\" は %4 から %5 の範囲にないため、既定値を使います。")
      .arg(section, key, Trim(text))
      .arg(low)
      .arg(high);
}

QString BadValueMessage(const QString& section, const QString& key, const QString& text, bool secret) {
  if (secret) return QStringLiteral("設定 [%1] %2 の値を読めないため、既定値を使います。").arg(section, key);
  return QStringLiteral("設定 [%1] %2 の値 \"%3\" を読めないため、既定値を使います。")
      .arg(section, key, text);
}
