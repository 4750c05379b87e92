/*
 * Add queues a line and calls Flush once enough are waiting; DoFlush then rewrites the whole log
 * from its old lines plus the pending ones. Flush wraps DoFlush with the error policy, while the
 * destructor calls DoFlush directly and swallows whatever it throws. Lines is the shared state:
 * Add fills it, DoFlush clears it only after the new file is in place, and KeepPendingWithinLimit
 * trims it after a swallowed failure. DoFlush writes to the current FileName, so SetFileName
 * flushes before it assigns the new one.
 */
#include "core/support/LogFile.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace {

// Lines of a text file as bytes; CR LF, CR and LF end a line.
QList<QByteArray> SplitLines(const QByteArray& bytes) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.append(bytes.mid(start, i - start));
    // Steps over the LF of a pair, so "a\r\n\r\nb" gives a, one empty line and b.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text that ends in a line break adds no empty last line; otherwise every flush would add a
  // blank line to the log.
  if (start < bytes.size()) lines.append(bytes.mid(start));
  return lines;
}

// The longest start of a CP932 text that fits in maxBytes; never splits a character.
QByteArray LeftCp932Bytes(const QByteArray& line, qsizetype maxBytes) {
  qsizetype i = 0;
  while (i < line.size()) {
    const qsizetype step = IsCp932LeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return line.left(i);
}

[[noreturn]] void LogFail(const QString& fileName, const QString& reason) {
  throw EInOutError(QStringLiteral("ログファイル %1 に書き込めません: %2").arg(fileName, reason));
}

}  // namespace

TLogFile::TLogFile(const QString& fileName) : FileName(fileName) {}

TLogFile::~TLogFile() {
  if (Lines.Count() == 0) return;
  try {
    DoFlush();
  } catch (...) {
    // A destructor cannot raise; the pending lines are lost.
  }
}

void TLogFile::SetFileName(const QString& fileName) {
  if (!FileName.isEmpty() && FileName != fileName && Lines.Count() > 0) Flush();
  FileName = fileName;
}

bool TLogFile::Add(const QString& text) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  if (TimeStamp) line.prepend(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now()));
  Lines.Add(line);
  if (Lines.Count() >= FlushCount) Flush();
  return true;
}

void TLogFile::Flush() {
  try {
    DoFlush();
  } catch (const EInOutError&) {
    if (!IgnoreIOErrors) throw;
    KeepPendingWithinLimit();
  }
}

void TLogFile::DoFlush() {
  const QString path = NormalizePath(FileName);
  QList<QByteArray> lines;
  if (QFileInfo::exists(path)) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) LogFail(FileName, in.errorString());
    lines = SplitLines(in.readAll());
  }
  for (int i = 0; i < Lines.Count(); ++i) lines.append(ToCp932(Lines[i]));

  // Each line takes its bytes and CR LF. A line that alone is over the limit is cut, so
  // the newest entry survives in part rather than the file ending up empty.
  const qsizetype maxLine = qMax<qsizetype>(0, qsizetype(MaxSize) - 2);
  qsizetype total = 0;
  for (QByteArray& l : lines) {
    // With MaxSize 100 a line keeps at most 98 bytes, which together with its CR LF just fits.
    if (l.size() > maxLine) l = LeftCp932Bytes(l, maxLine);
    total += l.size() + 2;
  }
  // Oldest lines go first: three lines of 3 bytes total 15 with their CR LF, so a MaxSize of 10
  // drops one and keeps 10.
  qsizetype drop = 0;
  while (total > MaxSize && drop < lines.size()) total -= lines[drop++].size() + 2;
  QByteArray out;
  out.reserve(total);
  for (qsizetype i = drop; i < lines.size(); ++i) {
    out += lines[i];
    out += "\r\n";
  }

  const QString dir = ExtractFileDir(path);
  if (dir.isEmpty() || !ForceDirectories(dir))
    LogFail(FileName, QStringLiteral("フォルダ %1 を作成できません").arg(dir));
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) LogFail(FileName, f.errorString());
  PrepareSharedReplacement(f.handle(), path, Kind);
  if (f.write(out) != out.size()) {
    // The reason is read before cancelWriting, which sets an error of its own.
    const QString reason = f.error() != QFileDevice::NoError
                               ? f.errorString()
                               : QStringLiteral("書き込みが途中で止まりました (空き容量を確認してください)");
    f.cancelWriting();
    LogFail(FileName, reason);
  }
  if (!f.commit()) LogFail(FileName, f.errorString());
  Lines.Clear();
}

// The last pending line stays however long it is; DoFlush cuts it to fit.
void TLogFile::KeepPendingWithinLimit() {
  qsizetype total = 0;
  for (int i = 0; i < Lines.Count(); ++i) total += Cp932Length(Lines[i]) + 2;
  while (Lines.Count() > 1 && total > MaxSize) {
    total -= Cp932Length(Lines[0]) + 2;
    Lines.Delete(0);
  }
}

void TLogFile::Truncate() {
  const QString path = NormalizePath(FileName);
  if (!QFileInfo::exists(path)) return;
  QFile f(path);
  // Pending lines are untouched and go into the emptied file at the next flush.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) LogFail(FileName, f.errorString());
}

void TruncateLogFile(const QString& fileName) {
  TLogFile log(fileName);
  log.Truncate();
}
