#include "shell/services/CompanionPrograms.h"

#include "core/settings/EnvironmentPaths.h"
#include "core/settings/EnvironmentSecrets.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

const QString ReceiverProgramName = QStringLiteral("zovuze.exe");
const QString CameraProgramName = QStringLiteral("Vesmar_P.exe");
const QString SendFilesCleanerName = QStringLiteral("del_sendfiles.exe");
const QString DatabaseToolProgramName = QStringLiteral("Xv_Query.exe");

bool ReceiveDue(const QString& lastDateText, TDateTime today) {
  TDateTime last = 0;
  // Written as yyyy-mm-dd; older files hold the PC's short date format.
  const QDate iso = QDate::fromString(Trim(lastDateText), Qt::ISODate);
  if (iso.isValid())
    last = FromQDate(iso);
  else if (!TryStrToDate(Trim(lastDateText), last))
    last = today;
  return DaysBetween(last, today) >= 7;
}

TCompanionPrograms::TCompanionPrograms(const QString& programDir, const QString& executablePath)
    : ProgramDir(programDir), ExecutablePath(executablePath) {}

TCompanionPrograms TCompanionPrograms::FromEnvironment() {
  TCompanionPrograms p;
  if (Environment) {
    p.ProgramDir = Environment->ProgramDir;
    p.IniFileName = Environment->EnvironmentFileName;
    p.VendorPass = Environment->GVXRanking.VendorPass;
  }
  if (QCoreApplication::instance()) p.ExecutablePath = QCoreApplication::applicationFilePath();
  return p;
}

bool TCompanionPrograms::StartProgram(const QString& name, const QStringList& arguments, QString* error,
                                      qint64* pid) const {
  const QString program = ResolveProgramInFolder(name, ProgramDir, error);
  if (program.isEmpty()) return false;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(QFileInfo(program).absolutePath());
  process.setStandardInputFile(QProcess::nullDevice());
  qint64 started = 0;
  if (!process.startDetached(&started)) {
    if (error) *error = QStringLiteral("プログラム「%1」を起動できませんでした。").arg(name);
    return false;
  }
  if (pid) *pid = started;
  return true;
}

bool TCompanionPrograms::ProgramExists(const QString& name) const {
  return !ResolveProgramInFolder(name, ProgramDir).isEmpty();
}

int TCompanionPrograms::StartNumberDisplayModules(const QString& modules) const {
  TStringList items;
  items.SetCommaText(modules);
  int started = 0;
  for (int i = 0; i < items.Count(); ++i) {
    const QString item = Trim(items[i]);
    if (item.isEmpty() || IsProcessRunning(item)) continue;
    if (StartProgram(item, {})) ++started;
  }
  return started;
}

bool TCompanionPrograms::StartUpdateTool(const QString& updateTool) const {
  return StartProgram(updateTool, {QStringLiteral("/src=") + ExecutablePath});
}

bool TCompanionPrograms::StartRankingSender(const QString& sendExeName, const QString& exportDir, QString* error) const {
  // The sender reads the ranking password from the settings file it is given, which the
  // main file no longer holds: it gets the owner-only copy that does.
  const QString settings = RankingSenderSettingsFile(IniFileName, VendorPass);
  if (settings.isEmpty()) {
    if (error) *error = QStringLiteral("送信プログラム用の設定ファイルを作れません。");
    return false;
  }
  return StartProgram(sendExeName, {settings, IncludeTrailingPathDelimiter(exportDir) + QStringLiteral("*.csv")}, error);
}

bool TCompanionPrograms::RunSendFilesCleanup() const { return StartProgram(SendFilesCleanerName, {}); }

bool TCompanionPrograms::HasDatabaseTool() const { return ProgramExists(DatabaseToolProgramName); }

bool TCompanionPrograms::StartDatabaseTool(const QString& dataDir) const {
  return StartProgram(DatabaseToolProgramName, {dataDir});
}

bool TCompanionPrograms::StartCameraProgram() {
  const QString path = ResolveProgramInFolder(CameraProgramName, ProgramDir);
  if (path.isEmpty()) return false;
  qint64 pid = 0;
  if (!StartProgram(CameraProgramName, {}, nullptr, &pid)) return false;
  FCameraProcess = pid;
  FCameraPath = path;
  return true;
}

void TCompanionPrograms::TerminateCameraProgram() {
  if (FCameraProcess <= 0) return;
#if defined(Q_OS_UNIX)
  // The ID may have been given to another process since: end it only while it still runs
  // the camera program (a script is known by its interpreter, so its command line counts).
  const QString dir = QStringLiteral("/proc/") + QString::number(FCameraProcess);
  const QStringList names = ProcessProgramNames(dir);
  if (names.contains(QFileInfo(FCameraPath).fileName())) kill(static_cast<pid_t>(FCameraProcess), SIGTERM);
#endif
  FCameraProcess = 0;
  FCameraPath.clear();
}

bool TCompanionPrograms::StartReceiverOnRequest() const {
  QString error;
  if (StartProgram(ReceiverProgramName, {QStringLiteral("/H"), QStringLiteral("/Host=") + ExecutablePath},
                   &error))
    return true;
  ShowError(QStringLiteral("受信プログラムを起動できません。\r\n\r\n") + error);
  return false;
}

bool TCompanionPrograms::IsReceiveDue() const {
  TIniFile ini(IniFileName);
  return ReceiveDue(
      ini.ReadString(QStringLiteral("Receive"), QStringLiteral("LastDate"), QStringLiteral("2000/1/1")),
      Date());
}

bool TCompanionPrograms::RunReceiveAtClose() const {
  if (!IsReceiveDue()) return false;
  if (!StartProgram(ReceiverProgramName, {QStringLiteral("/A")})) return false;
  TIniFile ini(IniFileName);
  ini.WriteString(QStringLiteral("Receive"), QStringLiteral("LastDate"), ToQDate(Date()).toString(Qt::ISODate));
  return true;
}
