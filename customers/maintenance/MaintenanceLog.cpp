/*
 * Keeps a running report file: the constructor reads the earlier report into FLines, so that new
 * lines follow it, and Save writes the whole text again. The two titles are put in only when no
 * earlier file could be read. No line reaches the file before Save.
 */
#include "customers/maintenance/MaintenanceLog.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QSaveFile>

QString TMaintenanceLog::LogFolder() {
  const QString folder = IncludeTrailingPathDelimiter(Environment ? Environment->LogDir : QString());
  ForceDirectories(folder);
  return folder;
}

TMaintenanceLog::TMaintenanceLog(const QString& fileName, const QString& title1, const QString& title2)
    : FFileName(LogFolder() + fileName) {
  if (QFile::exists(FFileName)) {
    try {
      TStringList old;
      old.LoadFromFile(FFileName);
      FLines = old.ToQStringList();
      return;
    } catch (const std::exception&) {
      // unreadable: the report starts a file of its own below
    }
  }
  FLines << title1 << title2;
}

bool TMaintenanceLog::Save() const { return WriteOwnerOnly(FFileName, FLines); }

bool TMaintenanceLog::WriteOwnerOnly(const QString& fileName, const QStringList& lines) {
  // QSaveFile writes to a temporary file and replaces the target only at commit, so each failure
  // below returns false and leaves the old report in place.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Before anything is written, so no reader ever finds the text under wider rights.
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    file.cancelWriting();
    return false;
  }
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  const QByteArray bytes = ToCp932(text);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
