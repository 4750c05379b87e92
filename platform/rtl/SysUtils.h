#pragma once
// The run-time base shared by every folder: the root object class, the exception classes
// and the string and number helpers whose behaviour the business code relies on.
// Names follow the original run-time library so that ported rules read as they were
// written; strings are QString, positions given to Copy/Pos are 1-based like there.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>

// Root of every class that can be referenced as "any object" (related objects of records,
// objects attached to list entries). ClassName gives the C++ class name, e.g. "TShop".
class TObject {
 public:
  virtual ~TObject() = default;
  QString ClassName() const;
};

// Demangled name of a C++ type, without namespaces of the std library.
QString DemangleTypeName(const char* mangled);

// Base of every error the program raises; Message is shown to the staff as it stands.
class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  const QString& Message() const { return FMessage; }
  void SetMessage(const QString& message);
  QString ClassName() const;
  const char* what() const noexcept override { return FUtf8.constData(); }

 private:
  QString FMessage;
  QByteArray FUtf8;
};

// What the staff are shown of an error: an Exception's message, else the error's text.
QString ExceptionMessage(const std::exception& e);

#define VESMAR_DECLARE_EXCEPTION(Name, Base)                     \
  class Name : public Base {                                     \
   public:                                                       \
    explicit Name(QString message) : Base(std::move(message)) {} \
  };

VESMAR_DECLARE_EXCEPTION(EConvertError, Exception)   // bad number, date or colour text
VESMAR_DECLARE_EXCEPTION(EListError, Exception)      // index outside a list
VESMAR_DECLARE_EXCEPTION(EInOutError, Exception)     // a file could not be read or written
VESMAR_DECLARE_EXCEPTION(EArgumentError, Exception)  // a routine was called with a value it refuses
VESMAR_DECLARE_EXCEPTION(EAssignError, Exception)    // Assign between unrelated classes
VESMAR_DECLARE_EXCEPTION(EAbort, Exception)          // silent stop of an operation

// Raises EListError with the list index message.
[[noreturn]] void RaiseListIndexError(int index);
// Raises EAssignError: "<source class> を <target class> に代入できません" (nil for no source).
[[noreturn]] void RaiseAssignError(const TObject* source, const TObject* target);

// ---- numbers -------------------------------------------------------------------------

// Round to the nearest integer, ties to the even value (2.5 -> 2, 3.5 -> 4).
int64_t Round(double value);
int64_t Round(long double value);
// Round to the nearest integer, ties away from zero (2.5 -> 3, -2.5 -> -3).
int64_t RoundHalfAway(double value);
int64_t Trunc(double value);
double Frac(double value);
double Int(double value);

QString IntToStr(int64_t value);
QString IntToHex(int64_t value, int digits);
// Reads an integer: optional blanks before, a sign, decimal digits or hexadecimal
// after "$", "0x" or "0X". Nothing may follow the digits.
bool TryStrToInt(const QString& text, int& value);
bool TryStrToInt64(const QString& text, int64_t& value);
int StrToInt(const QString& text);  // raises EConvertError
int StrToIntDef(const QString& text, int defaultValue);
int64_t StrToInt64Def(const QString& text, int64_t defaultValue);

// Reads a decimal number with "." as the decimal point, optional exponent, blanks
// allowed at both ends; no thousands separators.
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToFloat(const QString& text, long double& value);
double StrToFloat(const QString& text);  // raises EConvertError
double StrToFloatDef(const QString& text, double defaultValue);
// General format with 15 significant digits: "0.1", "1234.5", "1E20", "1E-5".
QString FloatToStr(double value);

// ---- strings -------------------------------------------------------------------------

// Remove every character at or below the blank (blanks and control characters).
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);
// 1-based Pos and Copy as in the original library: Pos gives 0 when not found; Copy clamps.
int Pos(const QString& sub, const QString& s);
QString Copy(const QString& s, int index, int count);
// Case-insensitive comparison of letters a-z only (other characters compared as they are).
bool SameText(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);
// Case folding of a-z only.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
// Case folding of every letter (full-width letters included).
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);
bool AnsiSameText(const QString& a, const QString& b);
int AnsiCompareText(const QString& a, const QString& b);
int AnsiCompareStr(const QString& a, const QString& b);
QString QuotedStr(const QString& s);  // 'it''s'
QString AnsiQuotedStr(const QString& s, QChar quote);
// Removes the quotes of a quoted text (doubled quotes become single); a text that does not
// start with the quote is returned unchanged.
QString AnsiDequotedStr(const QString& s, QChar quote);
// Replace every occurrence; ignoreCase compares a-z without case.
QString StringReplaceAll(const QString& s, const QString& oldPattern, const QString& newPattern,
                         bool ignoreCase = false);
QString StringOfChar(QChar c, int count);

// ---- file names ----------------------------------------------------------------------
// Both "/" and "\" separate folders in names read from settings written on Windows;
// names built here use "/".
bool IsPathDelimiter(QChar c);
QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
QString ExtractFilePath(const QString& fileName);  // with the trailing delimiter
QString ExtractFileDir(const QString& fileName);   // without it
QString ExtractFileName(const QString& fileName);
QString ExtractFileExt(const QString& fileName);  // with the dot
QString ChangeFileExt(const QString& fileName, const QString& ext);
// Turns "\" into "/" so a Windows-style relative name works on this platform.
QString NormalizePath(const QString& path);
// True when Path lies below Folder (Folder itself is not below itself). Both are compared as
// given, so callers pass cleaned absolute or canonical paths; letters compare as the file
// system does (with case here).
bool IsPathInside(const QString& path, const QString& folder);
bool FileExists(const QString& fileName);
bool DirectoryExists(const QString& dir);
// Makes the folder and the missing ones above it; inside a shared (group-writable) folder
// they take its group and group write (CreateSharedFolders).
bool ForceDirectories(const QString& dir);
bool DeleteFile(const QString& fileName);
bool RenameFile(const QString& oldName, const QString& newName);
