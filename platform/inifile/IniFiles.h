#pragma once
// INI files in CP932 with the semantics of the Windows private-profile services, which the
// settings, the lock file and the other small settings files of the program rely on.
// Qt's own INI support does not fit (it escapes, sorts, keeps case and speaks UTF-8).
//
//   TIniFile     opens the file for every single call, so another process (another PC on
//                the shared folder) sees a change at its next read.
//   TMemIniFile  reads the file once into memory; writes stay in memory until UpdateFile,
//                which writes the whole file (changes made by others meanwhile are lost).
//
// Rules (both classes):
//   - sections and keys are matched without regard to case; a key loses its blanks at
//     both ends; when a key occurs twice the first one wins, as on Windows;
//   - a value read is trimmed and, when enclosed in matching single or double quotes,
//     loses the quotes; a value is written as it stands;
//   - file order and every line the program does not change (comments, blank lines,
//     lines without "=", broken lines such as "[Section" without "]" or binary garbage)
//     are written back byte for byte; line ends are written as CR LF;
//   - a file or folder that does not exist reads as empty; the first write creates the
//     file, not the folder (a write into a missing folder fails); an existing file that
//     cannot be read gives the defaults to reads and refuses writes;
//   - a write goes to a temporary file in the same folder that then replaces the file,
//     so a failed write leaves the file as it was; the replacement keeps the file's
//     permission bits and, where the system allows it, its group;
//   - a write the system refuses raises EInOutError naming the file;
//   - line breaks and NUL characters in a written value become blanks (they would split
//     the line); a section or key name that could not be read back (empty, with "]" in a
//     section name, with "=" in a key, a key beginning with "[" or ";", control
//     characters) raises EArgumentError;
//   - SectionExists is true when the section's header is in the file (even with no key);
//     ReadSection and ReadSectionValues give each key once, in file order.
// Dates and times are written and read in the program's fixed locale (yyyy/mm/dd, h:nn:ss).

#include "platform/inifile/IniDocument.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <functional>

class TCustomIniFile : public TObject {
 public:
  explicit TCustomIniFile(const QString& fileName);
  const QString& FileName() const { return FFileName; }

  QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
  void WriteString(const QString& section, const QString& ident, const QString& value);
  // Decimal, "$" or "0x" hexadecimal; the default for a missing or bad value.
  int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
  void WriteInteger(const QString& section, const QString& ident, int value);
  // "0" is false, any other integer true; the default for a missing or non-numeric value.
  bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
  void WriteBool(const QString& section, const QString& ident, bool value);  // "1" / "0"
  double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
  void WriteFloat(const QString& section, const QString& ident, double value);
  TDateTime ReadDate(const QString& section, const QString& ident, TDateTime defaultValue) const;
  TDateTime ReadTime(const QString& section, const QString& ident, TDateTime defaultValue) const;
  TDateTime ReadDateTime(const QString& section, const QString& ident, TDateTime defaultValue) const;
  void WriteDate(const QString& section, const QString& ident, TDateTime value);
  void WriteTime(const QString& section, const QString& ident, TDateTime value);
  void WriteDateTime(const QString& section, const QString& ident, TDateTime value);

  void ReadSection(const QString& section, TStringList& strings) const;  // key names
  void ReadSections(TStringList& strings) const;
  void ReadSectionValues(const QString& section, TStringList& strings) const;  // name=value
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& ident);
  bool ValueExists(const QString& section, const QString& ident) const;
  bool SectionExists(const QString& section) const;
  virtual void UpdateFile() = 0;
  // Whether a write waits until the new file is on the disk (the default). A file whose
  // loss in a power cut costs nothing (the lock file's change counters) may be replaced
  // without that wait: the replacement stays whole, only its durability is given up.
  void SetSyncOnWrite(bool sync) { FSyncOnWrite = sync; }
  bool SyncOnWrite() const { return FSyncOnWrite; }

 protected:
  // Gives the current document to a reader.
  virtual void Read(const std::function<void(const TIniDocument&)>& reader) const = 0;
  // Applies a change; the change returns true when it changed the document.
  virtual void Modify(const std::function<bool(TIniDocument&)>& change) = 0;

  // Reads the file's bytes; false when it exists but cannot be read (error in errorText).
  static bool LoadBytes(const QString& fileName, QByteArray& bytes, QString& errorText);
  // Replaces the file through a temporary file; raises EInOutError.
  static void SaveBytes(const QString& fileName, const QByteArray& bytes, bool sync = true);

 private:
  QString FFileName;
  bool FSyncOnWrite = true;
};

class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const QString& fileName) : TCustomIniFile(fileName) {}
  void UpdateFile() override {}  // every write is already in the file

 protected:
  void Read(const std::function<void(const TIniDocument&)>& reader) const override;
  void Modify(const std::function<bool(TIniDocument&)>& change) override;
};

class TMemIniFile : public TCustomIniFile {
 public:
  // Reads the file; a missing file gives an empty document; an unreadable one raises
  // EInOutError.
  explicit TMemIniFile(const QString& fileName);
  void UpdateFile() override;  // writes the document, unknown lines included
  bool Modified() const { return FModified; }

 protected:
  void Read(const std::function<void(const TIniDocument&)>& reader) const override;
  void Modify(const std::function<bool(TIniDocument&)>& change) override;

 private:
  TIniDocument FDocument;
  bool FModified = false;
};
