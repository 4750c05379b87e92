#pragma once
// A shop PC's installation for the data-exchange tests: program folder with Vesmar_J.ini and
// Vesmar_R.ini, a data folder with the tables the exchange reads, and helpers to add rows.

#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "support/TestSupport.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace vesmar::test {

class ExchangeFolder {
 public:
  // moreIni: further lines of Vesmar_J.ini; updateIni: the whole Vesmar_R.ini.
  explicit ExchangeFolder(const QString& moreIni = {}, const QString& updateIni = {}, const QString& existing = {});
  ~ExchangeFolder();
  const QString& Path() const { return FPath; }
  QString File(const QString& name) const { return FPath + u'/' + name; }
  TDbSession& Session() const;
  void Exec(const QString& sql, const QVariantList& params = {}) const;
  QVariant Value(const QString& sql, const QVariantList& params = {}) const;
  // A slip of shop 1 (or shop) with its day and last change.
  void AddSlip(int slipID, TDateTime date, TDateTime lastUpdate, int shop = 1) const;

 private:
  std::unique_ptr<TempFolder> FTemp;
  QString FPath;
};

}  // namespace vesmar::test
