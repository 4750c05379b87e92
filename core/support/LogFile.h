#pragma once
// The program's text-log writer: lines are collected in memory and appended to the file in
// batches (every FlushCount lines, when the file name changes and when the writer is
// freed), keeping the file at most MaxSize bytes by dropping its oldest lines.
//
// File format: CP932 text, every line ended by CR LF, oldest line first. With TimeStamp on
// a line begins with "yyyy/mm/dd hh:nn:ss" directly followed by the text.
//
// A flush reads the file, appends the pending lines, drops the oldest lines while the text
// is larger than MaxSize, and writes the result to a temporary file that then replaces the
// log, so a failure while writing leaves the old file as it was. A single line longer than
// the limit is cut (on a character boundary) instead of emptying the file. The existing
// lines are kept byte for byte.
//
// Errors: a failed flush raises EInOutError naming the file and keeps the pending lines for
// the next try, unless IgnoreIOErrors is set (the error log, which must never raise from
// the handler that writes it): then the failure is swallowed and at most MaxSize bytes of
// pending lines are kept. The destructor never raises (a C++ destructor cannot): when its
// flush fails, the pending lines are lost.

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

class TLogFile : public TObject {
 public:
  explicit TLogFile(const QString& fileName);
  ~TLogFile() override;
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  // Writes the pending lines to the old file first when the name really changes.
  void SetFileName(const QString& fileName);
  // A CR LF pair in the text becomes one blank. Always true.
  bool Add(const QString& text);
  void Flush();
  // Empties an existing file (zero bytes); a missing file is not created.
  void Truncate();

  TStringList Lines;  // added and not yet written
  QString FileName;   // full path; change it through SetFileName
  int FlushCount = 10;
  int MaxSize = 2097152;  // 2 MiB
  bool TimeStamp = false;
  bool IgnoreIOErrors = false;  // swallow the writer's own I/O errors (the error log)
  // A new file in a shared log folder takes its group; CustomerData keeps others out.
  TSharedFileKind Kind = TSharedFileKind::Plain;

 private:
  void DoFlush();
  void KeepPendingWithinLimit();
};

// Empties the log file when it exists.
void TruncateLogFile(const QString& fileName);
