#pragma once
// A program folder with its main INI file and a data folder holding the slip tables (both
// sets), the change log and the customer tables, on which the settings unit is started;
// small builders for the master records a slip points into. The global master lists are
// emptied before and after.

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/db/DbSession.h"
#include "support/TestSupport.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace vesmar::test {

class TSlipStorageFolder {
 public:
  // Writes Vesmar_J.ini ([General] ShopID=1 plus the given lines), starts the settings and
  // creates the tables. With a given folder (a child process on its parent's folder) only
  // the settings are started.
  explicit TSlipStorageFolder(const QString& moreIni = QString(), const QString& existingFolder = QString());
  ~TSlipStorageFolder();
  TSlipStorageFolder(const TSlipStorageFolder&) = delete;
  TSlipStorageFolder& operator=(const TSlipStorageFolder&) = delete;

  const QString& Path() const { return FPath; }
  QString File(const QString& name) const { return FPath + u'/' + name; }
  QString DataFolder() const;
  TDbSession& Session() const;
  QVariant Value(const QString& sql, const QVariantList& params = {}) const;

  // Master records (kept in the global lists until the folder ends).
  TShop* AddShop(int id, const QString& caption);
  TVisitType* AddVisitType(int id, const QString& caption);
  TCustomerType* AddCustomerType(int id, const QString& caption);
  TStaff* AddStaff(int id, const QString& family, const QString& first);
  TVesmarMenuItem* AddMenu(int id, const QString& caption, const char* price, int itemType);

 private:
  std::unique_ptr<TempFolder> FTemp;
  QString FPath;
};

}  // namespace vesmar::test
