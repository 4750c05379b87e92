#pragma once
// A program folder with a data folder holding the customer and direct-mail tables as the
// start-up leaves them (DM_List made first, then widened by the maintenance's step), the
// visit table Slip_V, shops 1 (current) and 2, a staff member of shop 1 and two content
// types, and the phrase store on its own FixedWord.ini. Everything ends with the object.

#include "../../customers/data/CustomerFolder.h"

#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"

#include <memory>

class TStaff;

namespace vesmar::test {

class TCampaignFolder {
 public:
  // With an existing folder (a child process on its parent's folder) the tables are taken
  // as they are.
  explicit TCampaignFolder(const QString& iniMore = QString(), const QString& existingFolder = QString());
  ~TCampaignFolder();

  TCustomerFolder& Customers() { return FCustomers; }
  void Exec(const QString& sql, const QVariantList& params = {}) const { FCustomers.Exec(sql, params); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const {
    return FCustomers.Value(sql, params);
  }
  // The rows of a statement as "a|b|c" lines.
  QStringList Rows(const QString& sql, const QVariantList& params = {}) const;
  QString PhraseFile() const { return FCustomers.File(QStringLiteral("FixedWord.ini")); }
  TDModuleAction* Module() const { return GetDModuleAction(); }

  // A stored customer row (shop, number, family name, e-mail, post number, address).
  void AddCustomer(int shopID, int id, const QString& family, const QString& email = QString());
  // A customer record with its shop, post number, address and telephone as AddCustomer
  // stores them (not stored).
  std::unique_ptr<TCustomer> Customer(int shopID, int id,
                                      const QString& family = QStringLiteral("山田")) const;
  // A Slip_V row: the visit's shop, the customer's shop and number, the day, a claim or not.
  void AddVisit(int shopID, int slipID, int customerShopID, int customerID, TDateTime date,
                bool claim = false);

  TStaff* Staff = nullptr;  // 11 "佐藤 一郎" of shop 1

 private:
  TCustomerFolder FCustomers;
};

}  // namespace vesmar::test
