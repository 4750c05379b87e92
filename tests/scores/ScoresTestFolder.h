#pragma once
// A program folder with its main INI, the settings started on it, and small builders of the
// shops and staff members the score tests refer to (kept in the global lists until the
// folder ends). Header-only: the model and the targets test sets share it.

#include "support/Installation.h"
#include "support/TestSupport.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbSession.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace vesmar::test {

inline void ScoresTestEmptyMasters() {
  CurrentShop = nullptr;
  ShopStaffList->Clear();
  ShopList->Clear();
  AllStaffList->Clear();
}

class TScoresTestFolder {
 public:
  // Vesmar_J.ini with [General] ShopID=3 and the given lines.
  explicit TScoresTestFolder(const QString& moreIni = QString()) {
    ScoresTestEmptyMasters();
    WriteInstallation(FTemp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=3\n") + moreIni);
    LoadInstallationSettings(FTemp.Path());
  }
  ~TScoresTestFolder() {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    ScoresTestEmptyMasters();
  }
  TScoresTestFolder(const TScoresTestFolder&) = delete;
  TScoresTestFolder& operator=(const TScoresTestFolder&) = delete;

  const QString& Path() const { return FTemp.Path(); }
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  int Exec(const QString& sql, const QVariantList& params = {}) const { return Session().ExecNative(sql, params); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const {
    return Session().SelectValue(sql, params);
  }

  TShop* AddShop(int id, const QString& caption) {
    TShop* raw = TShop::NewWithID(id, caption).release();
    ShopList->AddItem(raw, false);
    return raw;
  }
  TStaff* AddStaff(int id, const QString& family) {
    TStaff* raw = TStaff::NewWithID(id, QString()).release();
    raw->FamilyName = family;
    AllStaffList->AddItem(raw, false);
    return raw;
  }

 private:
  TempFolder FTemp;
};

}  // namespace vesmar::test
