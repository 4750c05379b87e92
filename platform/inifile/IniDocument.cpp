/*
 * Parses INI bytes into lines and answers or changes settings on that list. Each line keeps its
 * raw bytes next to its kind and name, and ToBytes writes the raw bytes back. Lookups walk the
 * lines in order with a flag that each section heading switches, which makes repeated sections of
 * one name read as one. The changing methods edit the list in place and report whether anything
 * changed, so a caller can skip the write.
 */
#include "platform/inifile/IniDocument.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Decodes a name; false when the bytes are not clean CP932 text (a broken double-byte
// sequence, a byte without a character, a control character other than tab).
bool DecodeName(QByteArrayView bytes, QString& text) {
  text = FromCp932(bytes);
  // A character that cannot be decoded shows up as an extra "?". One real "?" plus one broken byte
  // gives two in the text against one in the bytes, and the name is refused.
  if (text.count(u'?') != bytes.count('?')) return false;
  for (QChar c : text)
    if (c.unicode() < 0x20 && c != u'\t') return false;
  return true;
}

// Trims first and then takes off one pair of quotes, so blanks inside the quotes survive. A lone
// quote or an unmatched pair stays.
QString ValueText(QByteArrayView bytes) {
  QString v = Trim(FromCp932(bytes));
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.mid(1, v.size() - 2);
  return v;
}

}  // namespace

bool TIniDocument::IsOverlongLine(const QByteArray& raw) { return raw.size() > MaxLineBytes; }

// A last line without a line end still counts, and a final LF adds no empty line: "a\r\nb" and
// "a\r\nb\r\n" both give two lines.
TIniDocument::TIniDocument(const QByteArray& bytes) {
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    const qsizetype next = end < 0 ? bytes.size() : end + 1;
    if (end < 0) end = bytes.size();
    if (end > start && bytes[end - 1] == '\r') --end;
    FLines.append(ParseLine(bytes.mid(start, end - start)));
    start = next;
  }
}

// The line starts as Other and is returned like that as soon as a rule fails, so its bytes are
// kept in any case.
TIniDocument::TLine TIniDocument::ParseLine(const QByteArray& raw) {
  TLine line;
  line.Raw = raw;
  // A line beyond the limit is no setting: kept as it stands, never decoded.
  if (raw.size() > MaxLineBytes) return line;
  qsizetype i = 0;
  while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
  if (i >= raw.size() || raw[i] == ';') return line;
  QString name;
  if (raw[i] == '[') {
    // "]" (0x5D) can be the second byte of a double-byte character: step over those.
    qsizetype j = i + 1;
    while (j < raw.size() && raw[j] != ']') j += IsCp932LeadByte(static_cast<unsigned char>(raw[j])) ? 2 : 1;
    // The scan can end one past the size when the last byte is a lead byte, hence ">=".
    if (j >= raw.size() || !DecodeName(QByteArrayView(raw).sliced(i + 1, j - i - 1), name)) return line;
    name = Trim(name);
    if (name.isEmpty()) return line;
    line.Kind = TKind::Section;
    line.Name = name;
    return line;
  }
  // "=" (0x3D) is never the second byte of a double-byte character.
  const qsizetype eq = raw.indexOf('=');
  if (eq < 0 || !DecodeName(QByteArrayView(raw).first(eq), name)) return line;
  name = Trim(name);
  if (name.isEmpty()) return line;
  line.Kind = TKind::Key;
  line.Name = name;
  // Counts bytes in Raw, not characters: "ab = 1" gives 4. The size limit above keeps it well
  // within an int.
  line.ValueStart = static_cast<int>(eq + 1);
  return line;
}

bool TIniDocument::SameName(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Lines read with a bare LF also leave with CR LF.
QByteArray TIniDocument::ToBytes() const {
  QByteArray out;
  for (const TLine& l : FLines) {
    out += l.Raw;
    out += "\r\n";
  }
  return out;
}

// Keys ahead of the first section are parsed as keys but never match, because the flag is still
// false. The value is left untouched when nothing is found.
bool TIniDocument::FindValue(const QString& section, const QString& key, QString& value) const {
  const QString s = Trim(section), k = Trim(key);
  bool in = false;
  for (const TLine& l : FLines) {
    if (l.Kind == TKind::Section)
      in = SameName(l.Name, s);
    else if (in && l.Kind == TKind::Key && SameName(l.Name, k)) {
      value = ValueText(QByteArrayView(l.Raw).sliced(l.ValueStart));
      return true;
    }
  }
  return false;
}

QStringList TIniDocument::SectionNames() const {
  QStringList names;
  for (const TLine& l : FLines)
    if (l.Kind == TKind::Section && !names.contains(l.Name, Qt::CaseInsensitive)) names.append(l.Name);
  return names;
}

QStringList TIniDocument::KeyNames(const QString& section) const {
  const QString s = Trim(section);
  QStringList names;
  bool in = false;
  for (const TLine& l : FLines) {
    if (l.Kind == TKind::Section)
      in = SameName(l.Name, s);
    else if (in && l.Kind == TKind::Key && !names.contains(l.Name, Qt::CaseInsensitive))
      names.append(l.Name);
  }
  return names;
}

bool TIniDocument::HasSection(const QString& section) const {
  const QString s = Trim(section);
  for (const TLine& l : FLines)
    if (l.Kind == TKind::Section && SameName(l.Name, s)) return true;
  return false;
}

// Changes an existing key in any section of that name before it considers adding one.
bool TIniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  const QString s = Trim(section), k = Trim(key);
  const QByteArray valueBytes = ToCp932(value);
  bool in = false, inFirst = false;
  int firstSection = -1, insertAt = -1;
  for (int i = 0; i < FLines.size(); ++i) {
    TLine& l = FLines[i];
    if (l.Kind == TKind::Section) {
      in = SameName(l.Name, s);
      // True only within the first matching section; a later one of the same name may supply the
      // key but not the place for a new one.
      inFirst = in && firstSection < 0;
      if (inFirst) {
        firstSection = i;
        insertAt = i + 1;
      }
    } else if (in && l.Kind == TKind::Key) {
      if (SameName(l.Name, k)) {
        // Keeps everything up to and including "=", so "Name = old" set to "new" becomes "Name
        // =new". The stored name and ValueStart therefore stay valid.
        QByteArray raw = l.Raw.left(l.ValueStart) + valueBytes;
        if (raw == l.Raw) return false;
        l.Raw = raw;
        return true;
      }
      // A new key goes after the last key of the section's first occurrence.
      if (inFirst) insertAt = i + 1;
    }
  }
  const QByteArray keyLine = ToCp932(k) + '=' + valueBytes;
  if (firstSection >= 0) {
    FLines.insert(insertAt, ParseLine(keyLine));
    return true;
  }
  // Puts an empty line before the new section unless the file is empty or already ends with a
  // blank one.
  if (!FLines.isEmpty() && !Trim(FromCp932(FLines.back().Raw)).isEmpty()) FLines.append(TLine());
  FLines.append(ParseLine('[' + ToCp932(s) + ']'));
  FLines.append(ParseLine(keyLine));
  return true;
}

bool TIniDocument::DeleteKey(const QString& section, const QString& key) {
  const QString s = Trim(section), k = Trim(key);
  bool in = false, changed = false;
  for (int i = 0; i < FLines.size();) {
    const TLine& l = FLines[i];
    if (l.Kind == TKind::Section)
      in = SameName(l.Name, s);
    else if (in && l.Kind == TKind::Key && SameName(l.Name, k)) {
      // The following line moves into this index, so the index is not advanced. The reference l
      // must not be used after this.
      FLines.removeAt(i);
      changed = true;
      continue;
    }
    ++i;
  }
  return changed;
}

// Removes all lines from the heading to the next heading of another name, comments and blank lines
// included.
bool TIniDocument::EraseSection(const QString& section) {
  const QString s = Trim(section);
  bool in = false, changed = false;
  for (int i = 0; i < FLines.size();) {
    const TLine& l = FLines[i];
    if (l.Kind == TKind::Section) in = SameName(l.Name, s);
    if (in) {
      FLines.removeAt(i);
      changed = true;
      continue;
    }
    ++i;
  }
  return changed;
}
