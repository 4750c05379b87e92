#pragma once
// The one exception class of the data layer. Every failure of the engine (a key that is
// already there, a table or field that does not exist, a statement that cannot be read, a
// database held by another PC, a damaged file) arrives as EDatabaseError with a Japanese
// message that names the table or the statement, and with a kind the caller can test.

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
  ReadOnly,      // a write through a dataset that cannot be written
};

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(QString message, TDbErrorKind kind = TDbErrorKind::Other, int engineCode = 0)
      : Exception(std::move(message)), FKind(kind), FEngineCode(engineCode) {}
  TDbErrorKind Kind() const { return FKind; }
  int EngineCode() const { return FEngineCode; }  // SQLite's extended result code, 0 when none

 private:
  TDbErrorKind FKind;
  int FEngineCode;
};
