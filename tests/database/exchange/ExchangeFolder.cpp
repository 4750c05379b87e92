/*
 * Builds a working installation on disk, loads its settings into the program's global state and
 * creates the exchange tables; the destructor undoes the global part. The row helpers all go
 * through Session(), which depends on the loaded Environment, so they work only between those two
 * points.
 */
#include "ExchangeFolder.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/rtl/Cp932.h"
#include "support/Installation.h"

#include <QDir>

namespace vesmar::test {

ExchangeFolder::ExchangeFolder(const QString& moreIni, const QString& updateIni, const QString& existing) {
  // With an existing folder FTemp stays null, so that folder is not this object's to remove.
  if (existing.isEmpty()) {
    FTemp = std::make_unique<TempFolder>();
    FPath = FTemp->Path();
  } else {
    FPath = existing;
  }
  WriteInstallation(FPath,
                    QStringLiteral("[General]\nCompanyID=5\nCompanyName=テスト美容室\nShopID=1\n"
                                   "[Database]\nDatabaseDir=%1/Database\nLockFileDir=%1/Database/Locks\n"
                                   "TempDir=%1/Temp\nLogDir=%1/Logs\nPhotoDir=%1/Photo\n")
                            .arg(FPath) +
                        moreIni,
                    {QStringLiteral("Temp"), QStringLiteral("Photo")});
  // Callers write plain \n; the file gets CRLF line ends and CP932 text.
  if (!updateIni.isEmpty()) {
    QString text = updateIni;
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    WriteBytes(FPath + QStringLiteral("/Vesmar_R.ini"), ToCp932(text));
  }
  LoadInstallationSettings(FPath);
  // Needs the settings loaded just above for DatabaseDir; 5 and 1 repeat the CompanyID and ShopID
  // written to the ini text.
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {5, 1});
  for (const char* t : {"Slip.db", "Customer.db", "Customer_Photo.db", "Cust_Pt.db", "Log_Send.db", "Log_Recv.db", "Shop.db"})
    creator.CreateTableIfMissing(QString::fromLatin1(t));
}

ExchangeFolder::~ExchangeFolder() {
  ResetDataModules();
  // The shops a test put into the program's list go with its folder.
  CurrentShop = nullptr;
  if (ShopList) ShopList->Clear();
  // Sessions are released while Environment still exists; FTemp, a member, is destroyed only after
  // this body.
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
}

// Looked up at each call from Environment, not from FPath, so it follows the settings loaded at
// that moment.
TDbSession& ExchangeFolder::Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }

void ExchangeFolder::Exec(const QString& sql, const QVariantList& params) const { Session().ExecNative(sql, params); }

QVariant ExchangeFolder::Value(const QString& sql, const QVariantList& params) const {
  return Session().SelectValue(sql, params);
}

void ExchangeFolder::AddSlip(int slipID, TDateTime date, TDateTime lastUpdate, int shop) const {
  Exec(QStringLiteral("INSERT INTO %1 (\"ShopID\", \"SlipID\", \"Date\", \"Status\", \"LastUpdate\") VALUES (?,?,?,3,?)")
           .arg(Session().TableIdent(QStringLiteral("Slip.db"))),
       {shop, slipID, date, lastUpdate});
}

}  // namespace vesmar::test
