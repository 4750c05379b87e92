#pragma once
// A PC's installation in a test folder, as the program's start leaves it: the data and log
// folders, the main INI, the settings read from it and the data modules pointed at its data
// folder. Header-only: the test sets that use it link the core library.

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QStringList>

namespace vesmar::test {

// Makes Database/Locks, Logs and the further folders below path and writes Vesmar_J.ini
// from the text (lines ended CR LF, CP932).
inline void WriteInstallation(const QString& path, QString iniText, const QStringList& moreFolders = {}) {
  QDir(path).mkpath(QStringLiteral("Database/Locks"));
  QDir(path).mkpath(QStringLiteral("Logs"));
  for (const QString& folder : moreFolders) QDir(path).mkpath(folder);
  iniText.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  WriteBytes(path + QStringLiteral("/Vesmar_J.ini"), ToCp932(iniText));
}

// Reads the settings of the installation in path afresh and gives the data modules its
// data folder.
inline void LoadInstallationSettings(const QString& path) {
  FinalizeEnvironments();
  InitializeEnvironments({}, path);
  InstallDataFolderSettings();
}

// What a test that loaded an installation ends with: the data modules and this thread's
// sessions freed, the data modules without folder, the settings closed.
inline void CloseInstallationSettings() {
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
}

}  // namespace vesmar::test
