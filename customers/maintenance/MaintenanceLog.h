#pragma once
// The report log of a maintenance run in the log folder ([Database] LogDir, made when
// missing): the whole file is read, the run's lines are appended and the file is written
// back whole (a new file starts with two title lines). The reports name customers with
// their birthdays, mail addresses or addresses, so the file is the PC user's alone (0600),
// also when an older file was readable by others. A file that cannot be written is left as
// it was; the run's effect on the tables stays.

#include <QString>
#include <QStringList>

class TMaintenanceLog {
 public:
  TMaintenanceLog(const QString& fileName, const QString& title1, const QString& title2);

  void Add(const QString& line) { FLines << line; }
  const QStringList& Lines() const { return FLines; }
  const QString& FileName() const { return FFileName; }
  // False when the file could not be written.
  bool Save() const;

  // The log folder with a trailing delimiter, made when missing.
  static QString LogFolder();
  // Writes lines (CP932, CR LF) to the file, owner-only; false on failure.
  static bool WriteOwnerOnly(const QString& fileName, const QStringList& lines);

 private:
  QString FFileName;
  QStringList FLines;
};
