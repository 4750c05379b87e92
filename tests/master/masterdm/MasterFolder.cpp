/*
 * Sets up the surroundings of one master test and takes them down again. The constructor settles
 * the folder, loads the settings from it and only then creates tables, because DataFolder() reads
 * its directory from those settings. The SQL helpers then work through the session of that same
 * directory.
 */
#include "MasterFolder.h"
#include "support/Installation.h"

#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/rtl/Cp932.h"
#include "support/MasterTables.h"

#include <QDir>

namespace vesmar::test {

// ADMIN and OFFICE share one placeholder, the opposite of FRONT: IniText(false, 1) gives FRONT=0,
// ADMIN=1, OFFICE=1.
QString IniText(bool frontDesk, int shopID, const QString& more) {
  return QStringLiteral(
             "[ApplicationKind]\nFRONT=%1\nADMIN=%2\nOFFICE=%2\n"
             "[General]\nCompanyID=7\nCompanyName=ヴェスマー美容室\nShopID=%3\n"
             "[Office]\nCaption=本部\n")
             .arg(frontDesk ? 1 : 0)
             .arg(frontDesk ? 0 : 1)
             .arg(shopID) +
         more;
}

TMasterFolder::TMasterFolder(const QString& iniText, const QString& existingFolder) {
  if (existingFolder.isEmpty()) {
    FTemp = std::make_unique<TempFolder>();
    FPath = FTemp->Path();
    WriteInstallation(FPath, iniText);
  } else {
    FPath = existingFolder;
  }
  LoadInstallationSettings(FPath);
  if (existingFolder.isEmpty()) {
    TDModuleNew creator(DataFolder(), [](const QString&) {}, {7, 2});
    for (const char* table : kMasterTables) creator.CreateTableIfMissing(QString::fromLatin1(table));
  }
}

TMasterFolder::~TMasterFolder() {
  // FTemp is destroyed only after this body, so the sessions are released before the temporary
  // folder goes.
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
}

TDbSession& TMasterFolder::Session() const { return *TDbSession::ForFolder(DataFolder()); }

void TMasterFolder::Exec(const QString& sql, const QVariantList& params) const {
  Session().ExecNative(sql, params);
}

QVariant TMasterFolder::Value(const QString& sql, const QVariantList& params) const {
  return Session().SelectValue(sql, params);
}

}  // namespace vesmar::test
