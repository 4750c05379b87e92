/*
 * Customers are deleted here together with the conversion or removal of their slips, inside one
 * transaction on the customer module's session. The slip step comes first, then the customer, then
 * the commit; leaving before the commit undoes both. Photo files are outside the database and
 * cannot be rolled back, so their names are collected during the deletion and the files removed
 * after the commit.
 */
#include "customerlists/CustomerDeletion.h"

#include "core/model/CustomerClasses.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customerlists/CustomerListQueries.h"
#include "customers/search/SearchCopy.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

namespace {

// The error log of the program keeps the engine's text; the staff see the message.
void DeletionLogError(const QString& what, const std::exception& e) {
  vesmar::customers::LogCustomerError(what, e);
}

}  // namespace

// A null customer gives false with an empty error, so the caller needs a text of its own for that
// case.
bool DeleteCustomerWithSlips(TCustomer* customer, int method, const TCustomer* target, QString& error) {
  error.clear();
  if (!customer) return false;
  TDModuleCustomer* cm = GetDModuleCustomer();
  // These refusals need no database and come before the transaction is opened.
  if (method == smToCustomer) {
    if (!target || target->ID() < 1) {
      error = QStringLiteral("変更後の顧客を指定してください");
      return false;
    }
    if (target->IsSameCustomer(customer)) {
      error = QStringLiteral("本人を指定することは出来ません");
      return false;
    }
  }
  QStringList photoFiles;
  try {
    TDbTransaction transaction(*cm->Session());
    TDModuleSlip& sm = *GetDModuleSlip();
    switch (method) {
      case smToShopCustomer:
      case smToCustomer: {
        // ShopCustomer can be null; that counts as a failed conversion and the customer stays.
        const TCustomer* to = method == smToShopCustomer ? ShopCustomer : target;
        if (!to || !MoveSlipsToCustomer(sm, customer, to)) {
          error = QStringLiteral("伝票の変換に失敗しました。顧客は削除されていません");
          return false;
        }
        break;
      }
      case smDeleteSlips:
        // No deleted slip counts as a failure, so for a customer without slips the caller has to
        // pass smKeepSlips.
        if (DeleteSlipsOfCustomer(sm, customer) < 1) {
          error = QStringLiteral("伝票を削除できませんでした。顧客は削除されていません");
          return false;
        }
        break;
      default:
        break;
    }
    // Returning here leaves the transaction uncommitted, which also takes back the slips already
    // moved or deleted.
    if (!cm->DeleteCustomer(customer, &photoFiles)) {
      error = QStringLiteral("顧客データが見つかりませんでした");
      return false;
    }
    transaction.Commit();
  } catch (const std::exception& e) {
    DeletionLogError(QStringLiteral("顧客の削除"), e);
    error = QStringLiteral("顧客の削除中にエラーが発生しました。データは変更されていません");
    return false;
  }
  cm->RemoveCustomerPhotoFiles(photoFiles);
  return true;
}

QString DeletedCustomerBackupName(double now) {
  const QString base =
      QStringLiteral("deleted_customer_") + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), now);
  auto session = GetDModuleCustomer()->Session();
  QString name = base;
  // The suffix is put on the unchanged base each time, so the third name ends in "_3" and not in
  // "_2_3".
  for (int n = 2; session->TableExists(name); ++n) name = base + QStringLiteral("_%1").arg(n);
  return name;
}

int DeleteCustomersOfSelection(const QStringList& searchSQL, TCustomerList* customers,
                               const TCustomer* shopCustomer, QString& backupTable) {
  TDModuleCustomer* cm = GetDModuleCustomer();
  QStringList photoFiles;
  int deleted = 0;
  {
    TDbTransaction transaction(*cm->Session());
    if (!shopCustomer ||
        !MoveSlipsOfSelection(*GetDModuleSlip(), MaintenanceKeySQL(searchSQL), {}, shopCustomer))
      throw Exception(QStringLiteral("伝票を店顧客に変換できませんでした"));
    backupTable = DeletedCustomerBackupName(Now());
    // The copy must precede the loop: once the customers are deleted, the statement no longer
    // finds their rows.
    SearchCopyToTable(cm->DataFolder, searchSQL.join(u'\n'), backupTable, QString());
    for (TCustomer* c : *customers) {
      if (c->ID() < 1) continue;  // the shop customer stays whatever a statement selects
      // Customers that DeleteCustomer does not remove are left out of the count, without stopping
      // the run.
      if (cm->DeleteCustomer(c, &photoFiles)) ++deleted;
    }
    transaction.Commit();
  }
  cm->RemoveCustomerPhotoFiles(photoFiles);
  try {
    TTable t;
    t.SetDatabaseName(cm->DataFolder);
    t.SetTableName(QStringLiteral("Customer.db"));
    t.PackTable();
  } catch (const std::exception& e) {
    DeletionLogError(QStringLiteral("Customer.db の最適化"), e);  // the deletion itself stands
  }
  return deleted;
}
