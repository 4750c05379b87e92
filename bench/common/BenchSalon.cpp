#include "bench/common/BenchSalon.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"

void BenchOpenSalon(const QString& dir) {
  SetRemoteSessionProbe([] { return false; });
  InitializeEnvironments({QStringLiteral("/INI=") + dir + QStringLiteral("/Vesmar_J.ini")});
  InstallDataFolderSettings();
  GetDModuleMaster();
}

QString BenchDatabaseFile() {
  return Environment->DatabaseDir + u'/' + QString::fromLatin1(TDbSession::DatabaseFileName);
}

void BenchCloseSalon() {
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
}
