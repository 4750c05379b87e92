#pragma once
// A program folder with its INI file and a data folder holding the customer tables, with
// shops 1 and 2 (shop 1 current, or the one given) and a few master entries; the settings
// and the customer data module run on it and end with it.

#include "core/model/CustomerClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/db/DbSession.h"
#include "support/TestSupport.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace vesmar::test {

class TCustomerFolder {
 public:
  // With an existing folder (a child process on its parent's folder) nothing is written or
  // created there.
  explicit TCustomerFolder(const QString& iniMore = QString(), int currentShop = 1,
                           const QString& existingFolder = QString());
  ~TCustomerFolder();
  TCustomerFolder(const TCustomerFolder&) = delete;
  TCustomerFolder& operator=(const TCustomerFolder&) = delete;

  const QString& Path() const { return FPath; }
  QString File(const QString& name) const { return FPath + u'/' + name; }
  QString DataFolder() const;
  TDbSession& Session() const;
  void Exec(const QString& sql, const QVariantList& params = {}) const;
  QVariant Value(const QString& sql, const QVariantList& params = {}) const;
  TDModuleCustomer* Module() const { return GetDModuleCustomer(); }

 private:
  std::unique_ptr<TempFolder> FTemp;
  QString FPath;
};

// A customer of the shop with a name (its ID set, not stored).
std::unique_ptr<TCustomer> CustomerFolderCustomer(int shopID, int id, const QString& family,
                                                  const QString& first = QStringLiteral("花子"));

}  // namespace vesmar::test
