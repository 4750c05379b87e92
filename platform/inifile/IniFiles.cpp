/*
 * Reads and writes typed INI settings on top of TIniDocument. The typed methods convert to and
 * from text and go through ReadString and WriteString, which reach the document only through the
 * virtual-style pair Read and Modify. TIniFile loads the file for each call and saves it when the
 * change reports a difference; TMemIniFile loads once and writes when UpdateFile is called.
 * LoadBytes and SaveBytes do the file access for both.
 */
#include "platform/inifile/IniFiles.h"

#include "platform/rtl/SharedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The same limit the parser sets for names, so a name accepted here is not refused on reading for
// a control character.
bool HasControl(const QString& s) {
  for (QChar c : s)
    if (c.unicode() < 0x20 && c != u'\t') return true;
  return false;
}

// A "]" would end the name early: "a]b" would be read back as "a".
QString CheckedSection(const QString& section) {
  const QString s = Trim(section);
  if (s.isEmpty() || s.contains(u']') || HasControl(s))
    throw EArgumentError(QStringLiteral("INI ファイルのセクション名 \"%1\" は使用できません").arg(section));
  return s;
}

// Each refused form would be read back as something else: "=" splits the key, a leading "[" opens
// a section and a leading ";" makes a comment. The test runs on the trimmed name, since the parser
// skips leading blanks too.
QString CheckedKey(const QString& ident) {
  const QString k = Trim(ident);
  if (k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') || HasControl(k))
    throw EArgumentError(QStringLiteral("INI ファイルのキー名 \"%1\" は使用できません").arg(ident));
  return k;
}

// A line break would split the value into lines of their own.
QString CleanValue(const QString& value) {
  QString v = value;
  // Replaced one for one, so a CR LF becomes two blanks.
  for (QChar& c : v)
    if (c == u'\r' || c == u'\n' || c.unicode() == 0) c = u' ';
  return v;
}

}  // namespace

// ---- TCustomIniFile --------------------------------------------------------------------

TCustomIniFile::TCustomIniFile(const QString& fileName) : FFileName(fileName) {}

// The default stands in only for a missing key; a key with an empty value gives an empty string.
QString TCustomIniFile::ReadString(const QString& section, const QString& ident,
                                   const QString& defaultValue) const {
  QString result = defaultValue;
  Read([&](const TIniDocument& doc) {
    QString v;
    if (doc.FindValue(section, ident, v)) result = v;
  });
  return result;
}

void TCustomIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  // Checked before Modify, so a bad name raises before the file is touched.
  const QString s = CheckedSection(section), k = CheckedKey(ident), v = CleanValue(value);
  Modify([&](TIniDocument& doc) { return doc.SetValue(s, k, v); });
}

// The empty default makes a missing key look like an empty value, and both fall back to
// defaultValue just as text that is no number does.
int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const {
  return StrToIntDef(ReadString(section, ident, QString()), defaultValue);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

// Any number other than 0 is true. A word such as "yes" is no number and gives the default.
bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const {
  double v;
  // v has no value until the conversion succeeds, so it is returned only then.
  return TryStrToFloat(ReadString(section, ident, QString()), v) ? v : defaultValue;
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

TDateTime TCustomIniFile::ReadDate(const QString& section, const QString& ident,
                                   TDateTime defaultValue) const {
  TDateTime v;
  // A missing key, an empty value and text that is no date all give the default.
  return TryStrToDate(ReadString(section, ident, QString()), v) ? v : defaultValue;
}

TDateTime TCustomIniFile::ReadTime(const QString& section, const QString& ident,
                                   TDateTime defaultValue) const {
  TDateTime v;
  return TryStrToTime(ReadString(section, ident, QString()), v) ? v : defaultValue;
}

TDateTime TCustomIniFile::ReadDateTime(const QString& section, const QString& ident,
                                       TDateTime defaultValue) const {
  TDateTime v;
  return TryStrToDateTime(ReadString(section, ident, QString()), v) ? v : defaultValue;
}

void TCustomIniFile::WriteDate(const QString& section, const QString& ident, TDateTime value) {
  WriteString(section, ident, DateToStr(value));
}

void TCustomIniFile::WriteTime(const QString& section, const QString& ident, TDateTime value) {
  WriteString(section, ident, TimeToStr(value));
}

void TCustomIniFile::WriteDateTime(const QString& section, const QString& ident, TDateTime value) {
  WriteString(section, ident, DateTimeToStr(value));
}

// The names are gathered first and the list is cleared afterwards, so an exception while reading
// leaves the caller's list as it was.
void TCustomIniFile::ReadSection(const QString& section, TStringList& strings) const {
  QStringList names;
  Read([&](const TIniDocument& doc) { names = doc.KeyNames(section); });
  strings.Clear();
  for (const QString& n : names) strings.Add(n);
}

void TCustomIniFile::ReadSections(TStringList& strings) const {
  QStringList names;
  Read([&](const TIniDocument& doc) { names = doc.SectionNames(); });
  strings.Clear();
  for (const QString& n : names) strings.Add(n);
}

void TCustomIniFile::ReadSectionValues(const QString& section, TStringList& strings) const {
  QStringList lines;
  Read([&](const TIniDocument& doc) {
    for (const QString& n : doc.KeyNames(section)) {
      QString v;
      // Looks the value up again by name, so a repeated key appears once with the value of its
      // first occurrence, without enclosing quotes.
      doc.FindValue(section, n, v);
      lines.append(n + u'=' + v);
    }
  });
  strings.Clear();
  for (const QString& l : lines) strings.Add(l);
}

// The name is not checked as in WriteString: one that matches nothing changes nothing, and the
// change is reported as false.
void TCustomIniFile::EraseSection(const QString& section) {
  Modify([&](TIniDocument& doc) { return doc.EraseSection(section); });
}

void TCustomIniFile::DeleteKey(const QString& section, const QString& ident) {
  Modify([&](TIniDocument& doc) { return doc.DeleteKey(section, ident); });
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) const {
  bool found = false;
  Read([&](const TIniDocument& doc) {
    QString v;
    found = doc.FindValue(section, ident, v);
  });
  return found;
}

bool TCustomIniFile::SectionExists(const QString& section) const {
  bool found = false;
  Read([&](const TIniDocument& doc) { found = doc.HasSection(section); });
  return found;
}

// A missing file counts as success with no bytes, so false means that something is there but
// cannot be read. SaveBytes may then create the file.
bool TCustomIniFile::LoadBytes(const QString& fileName, QByteArray& bytes, QString& errorText) {
  bytes.clear();
  const QString path = NormalizePath(fileName);
  QFileInfo info(path);
  if (!info.exists()) return true;
  QFile f(path);
  if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
    if (!QFileInfo::exists(path)) return true;  // replaced or removed in between
    errorText = info.isDir() ? QStringLiteral("フォルダです") : f.errorString();
    return false;
  }
  bytes = f.readAll();
  // readAll returns what it got up to an error, so only the error state tells a partial read from
  // a whole one.
  if (f.error() != QFileDevice::NoError) {
    errorText = f.errorString();
    return false;
  }
  return true;
}

// Both ways write a new file beside the target and rename it over the old one, so a failure before
// the rename leaves the old contents in place.
void TCustomIniFile::SaveBytes(const QString& fileName, const QByteArray& bytes, bool sync) {
  const QString path = NormalizePath(fileName);
  auto fail = [&](const QString& reason) {
    throw EInOutError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(fileName, reason));
  };
#ifdef Q_OS_UNIX
  if (!sync) {
    // The same replacement without the wait for the disk (QSaveFile always waits).
    QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
    if (!f.open()) fail(f.errorString());
    // QTemporaryFile creates its file for the owner alone, so the access rights are set before it
    // takes the target's name.
    PrepareSharedReplacement(static_cast<int>(f.handle()), path, TSharedFileKind::Plain);
    // write may only fill the buffer; a full disk can first show in flush.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
      const QString reason = f.error() != QFileDevice::NoError
                                 ? f.errorString()
                                 : QStringLiteral("書き込みが途中で止まりました (空き容量を確認してください)");
      fail(reason);  // the temporary file goes with f
    }
    // The system call replaces an existing target in one step, which QFile::rename refuses to do.
    if (::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
      fail(QString::fromLocal8Bit(std::strerror(errno)));
    f.setAutoRemove(false);  // it is the file now
    return;
  }
#endif
  QSaveFile f(path);
  // Unbuffered, so that a short write (disk full, quota) shows in write()'s result; a
  // buffered QSaveFile can commit a file cut short.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(f.errorString());
  // The replacement is a new file: it takes the permission bits (the umask would narrow
  // them) and the group of the file it replaces, or those of a new file in a shared folder,
  // so other users of a shared folder keep their access.
  PrepareSharedReplacement(f.handle(), path, TSharedFileKind::Plain);
  if (f.write(bytes) != bytes.size()) {
    const QString reason = f.error() != QFileDevice::NoError
                               ? f.errorString()
                               : QStringLiteral("書き込みが途中で止まりました (空き容量を確認してください)");
    // Discards the temporary file, so the target keeps its old contents.
    f.cancelWriting();
    fail(reason);
  }
  if (!f.commit()) fail(f.errorString());
}

// ---- TIniFile ----------------------------------------------------------------------------

void TIniFile::Read(const std::function<void(const TIniDocument&)>& reader) const {
  QByteArray bytes;
  QString error;
  if (!LoadBytes(FileName(), bytes, error)) bytes.clear();  // as on Windows: the defaults
  reader(TIniDocument(bytes));
}

// Loads, changes and saves within one call, so what other programs wrote between two calls is
// kept.
void TIniFile::Modify(const std::function<bool(TIniDocument&)>& change) {
  QByteArray bytes;
  QString error;
  // Never write over a file whose contents could not be read.
  if (!LoadBytes(FileName(), bytes, error))
    throw EInOutError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(FileName(), error));
  TIniDocument doc(bytes);
  // Setting a value to what it already is ends here without a write.
  if (!change(doc)) return;
  SaveBytes(FileName(), doc.ToBytes(), SyncOnWrite());
}

// ---- TMemIniFile -------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const QString& fileName) : TCustomIniFile(fileName) {
  QByteArray bytes;
  QString error;
  if (!LoadBytes(fileName, bytes, error))
    throw EInOutError(QStringLiteral("ファイル %1 を読み込めません: %2").arg(fileName, error));
  FDocument = TIniDocument(bytes);
}

// Writes whether or not anything was modified. SaveBytes raises on failure, so the flag is cleared
// only after a successful save.
void TMemIniFile::UpdateFile() {
  SaveBytes(FileName(), FDocument.ToBytes(), SyncOnWrite());
  FModified = false;
}

void TMemIniFile::Read(const std::function<void(const TIniDocument&)>& reader) const { reader(FDocument); }

// Changes memory only. A call that changes nothing does not reset the flag set by an earlier one.
void TMemIniFile::Modify(const std::function<bool(TIniDocument&)>& change) {
  if (change(FDocument)) FModified = true;
}
