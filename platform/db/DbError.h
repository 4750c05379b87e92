#pragma once
// The one exception class of the data layer. Every failure of the engine (a key that is
// already there, a table or field that does not exist, a statement that cannot be read, a
// database held by another PC, a damaged file) arrives as EDatabaseError with a Japanese
// message that names the table or the statement, and with a kind the caller can test.
// Where the staff can act on the failure (read-only, locked, full, damaged, missing), the
// message says what to do and leaves the engine's text and the statement out: those are in
// Detail(), which goes to the error log.

#include "platform/rtl/SysUtils.h"

enum class TDbErrorKind {
  Other,
  KeyViolation,  // a row with the same primary or unique key exists
  UnknownTable,  // the table does not exist
  UnknownField,  // the field does not exist
  Syntax,        // the statement could not be read
  Locked,        // another connection holds the database longer than the busy time-out
  Corrupt,       // the database file is damaged or not a database
  NotEditing,    // a field was written outside Edit/Insert
  Range,         // a value does not fit the field (16-bit integers)
  ReadOnly,      // a write through a dataset that cannot be written, or into a folder or file the
                 // user may not write
  DiskFull,      // the disk (or the database's size limit) is full
  Missing,       // the data folder or its database cannot be reached
};

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(QString message, TDbErrorKind kind = TDbErrorKind::Other, int engineCode = 0,
                          QString detail = {})
      : Exception(std::move(message)), FKind(kind), FEngineCode(engineCode), FDetail(std::move(detail)) {}
  TDbErrorKind Kind() const { return FKind; }
  int EngineCode() const { return FEngineCode; }  // SQLite's extended result code, 0 when none
  // The engine's text and the statement, for the error log; empty when the message says all.
  const QString& Detail() const { return FDetail; }

 private:
  TDbErrorKind FKind;
  int FEngineCode;
  QString FDetail;
};
