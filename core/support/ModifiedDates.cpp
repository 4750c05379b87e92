#include "core/support/ModifiedDates.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kModifiedDatesName = QStringLiteral("Modified_Date.txt");

struct TModifiedDatesFiles {
  QString Beside;        // beside the program
  QString Installation;  // the installation's copy; empty when it is the same file
};

TModifiedDatesFiles ModifiedDatesFiles() {
  TModifiedDatesFiles f;
  if (!Environment) return f;
  f.Beside = Environment->ProgramDir + kModifiedDatesName;
  const QString installation = IncludeTrailingPathDelimiter(Environment->InstallationDir) + kModifiedDatesName;
  if (!Environment->InstallationDir.isEmpty() &&
      QFileInfo(installation).absoluteFilePath() != QFileInfo(f.Beside).absoluteFilePath())
    f.Installation = installation;
  return f;
}

TStringList ModifiedDatesRead(const QString& file) {
  TStringList lines;
  if (!file.isEmpty() && QFile::exists(file)) lines.LoadFromFile(file);
  return lines;
}

// The dates of both lists. A copy made while the program's folder could not be written
// starts with the lines the list beside the program had then; a copy of an earlier version
// stands on its own.
TStringList ModifiedDatesMerged(const TStringList& beside, const TStringList& installation) {
  bool prefix = installation.Count() >= beside.Count();
  for (int i = 0; prefix && i < beside.Count(); ++i) prefix = beside[i] == installation[i];
  if (prefix) return installation;
  TStringList all = beside;
  all.AddStrings(installation);
  return all;
}

// Writes the lines beside the program, then lets the installation's copy go; false when the
// program's folder cannot be written.
bool ModifiedDatesStoreBeside(const TModifiedDatesFiles& f, const TStringList& lines) {
  try {
    lines.SaveToFile(f.Beside);
  } catch (const EInOutError&) {
    return false;
  }
  if (!f.Installation.isEmpty() && QFile::exists(f.Installation) && !QFile::remove(f.Installation))
    AddErrorLogLine(QStringLiteral(" [Modified_Date.txt] ") + QStringLiteral("移した日付の写しを削除できません: ") +
                    f.Installation);
  return true;
}

}  // namespace

bool AppendModifiedDate(TDateTime date) {
  if (date <= 0) return false;
  const TModifiedDatesFiles f = ModifiedDatesFiles();
  if (f.Beside.isEmpty()) return false;
  const bool copyExists = !f.Installation.isEmpty() && QFile::exists(f.Installation);
  TStringList lines = ModifiedDatesMerged(ModifiedDatesRead(f.Beside), ModifiedDatesRead(f.Installation));
  lines.Add(FormatDateTime(QStringLiteral("yyyy/mm/dd"), date));
  if (ModifiedDatesStoreBeside(f, lines)) return true;
  if (f.Installation.isEmpty()) {
    AddErrorLogLine(QStringLiteral(" [Modified_Date.txt] ") + QStringLiteral("書き込めません: ") + f.Beside);
    return false;
  }
  try {
    lines.SaveToFile(f.Installation);
  } catch (const EInOutError& error) {
    AddErrorLogLine(QStringLiteral(" [Modified_Date.txt] ") + QString::fromUtf8(error.what()));
    return false;
  }
  if (!copyExists)
    AddErrorLogLine(QStringLiteral(" [Modified_Date.txt] ") +
                    QStringLiteral("プログラムのフォルダに書き込めないため、変更日の一覧を %1 に書きます").arg(f.Installation));
  return true;
}

QString ModifiedDatesFileToSend() {
  const TModifiedDatesFiles f = ModifiedDatesFiles();
  if (f.Beside.isEmpty()) return {};
  if (f.Installation.isEmpty() || !QFile::exists(f.Installation)) return QFile::exists(f.Beside) ? f.Beside : QString();
  const TStringList copy = ModifiedDatesRead(f.Installation);
  const TStringList lines = ModifiedDatesMerged(ModifiedDatesRead(f.Beside), copy);
  if (ModifiedDatesStoreBeside(f, lines)) return f.Beside;
  // The program's folder cannot be written: the copy is made to hold every date.
  if (lines.Count() != copy.Count()) {
    try {
      lines.SaveToFile(f.Installation);
    } catch (const EInOutError& error) {
      AddErrorLogLine(QStringLiteral(" [Modified_Date.txt] ") + QString::fromUtf8(error.what()));
    }
  }
  return f.Installation;
}
