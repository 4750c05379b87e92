#include "core/settings/EnvironmentStartup.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "core/support/SharedLockFile.h"
#include "core/support/StoreChanges.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"

#include <QFile>

namespace {

TLogFile* NewLog(const QString& name) {
  return new TLogFile(IncludeTrailingPathDelimiter(Environment->LogDir) + name);
}

}  // namespace

void StartStandingObjects() {
  TVesmarEnvironment& env = *Environment;
  SharedLockFile =
      new TSharedLockFile(IncludeTrailingPathDelimiter(env.LockFileDir) + QStringLiteral("Locks.ini"));
  // The programs that hold the data folder's database agree on its damage check there.
  TDbSession::SetCheckMarkerFolder(env.DatabaseDir, env.LockFileDir);
  // Pages that show settled slips follow every PC's saves and deletions through the counter.
  SetSharedStoreMark(QString::fromLatin1(kStoreSlips), [] { return SharedLockFile ? SharedLockFile->GetDoneSerial() : 0; });
  if (env.DataShared) {
    // An empty save lock file (an existing one is emptied); a failure is not fatal here,
    // the slip save reports it when it needs the file. Every PC's user opens it for
    // writing: a new one takes the lock folder's group with group write.
    if (!CreateSharedFile(env.SaveLockFileName, TSharedFileKind::Plain)) {
      QFile lock(env.SaveLockFileName);
      if (lock.open(QIODevice::WriteOnly | QIODevice::Truncate)) lock.close();
    }
    // The line of the saves waiting for that lock beside it: an empty file whose byte-range
    // locks are the places, made once and never written.
    CreateSharedFile(IncludeTrailingPathDelimiter(env.LockFileDir) + QStringLiteral("save.que"), TSharedFileKind::Plain);
  }
  ErrorLog = NewLog(QStringLiteral("VESMAR_Error.log"));
  ErrorLog->IgnoreIOErrors = true;
  if (env.ErrorAction.MaxLogSize > 0) ErrorLog->MaxSize = env.ErrorAction.MaxLogSize;
  OnlineLog = NewLog(QStringLiteral("VESMAR_Online.log"));
  if (env.Front.EnabledLog) {
    FrontLog = NewLog(QStringLiteral("VESMAR_Front.log"));
    FrontLog->TimeStamp = true;
  }
  if (env.ErrorAction.EnabledLog && !env.LoadReport.Messages().isEmpty()) {
    const QString stamp = FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now());
    for (const QString& m : env.LoadReport.Messages()) ErrorLog->Add(stamp + QStringLiteral(" [設定] ") + m);
    ErrorLog->Flush();
  }
}

void StopStandingObjects() {
  delete FrontLog;
  FrontLog = nullptr;
  delete OnlineLog;
  OnlineLog = nullptr;
  delete ErrorLog;
  ErrorLog = nullptr;
  SetSharedStoreMark(QString::fromLatin1(kStoreSlips), {});
  delete SharedLockFile;
  SharedLockFile = nullptr;
}
