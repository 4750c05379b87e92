// New customer numbers: the shop's highest number plus one or the next number of the kana
// row's block, reserved in Locks.ini when the data folder is shared; gap numbers.
#include "customers/data/VesmarCustomerDm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/KanaUtils.h"
#include "customers/data/CustomerDmSupport.h"

using vesmar::customers::F;
using vesmar::customers::TCustomerCloseGuard;

namespace {

constexpr int kCustomerNumbersSearchBound = 99999;

bool CustomerNumbersShared() { return Environment && Environment->DataShared && SharedLockFile; }

int CustomerNumbersShop(int shopID) {
  if (shopID >= 1) return shopID;
  return CurrentShop ? CurrentShop->ID() : 0;
}

// The highest number of the query's result; -1 when there is none.
int CustomerNumbersMax(TQuery& q) {
  TCustomerCloseGuard close(q);
  q.Open();
  TField& maxID = q.FieldByName(F("MaxID"));
  return (q.IsEmpty() || maxID.IsNull()) ? -1 : maxID.AsInteger();
}

}  // namespace

int TDModuleCustomer::GetNewCustomerID(int shopID) {
  if (Environment && Environment->Customer.NewCustomerIDMethod == 1) return 0;
  const int shop = CustomerNumbersShop(shopID);
  TQuery& q = QueryGetNewCustomerID;
  q.Close();
  q.ParamByName(F("SHOPID")).SetAsInteger(shop);
  const int highest = CustomerNumbersMax(q);
  int candidate = highest < 0 ? 1 : highest + 1;
  if (CustomerNumbersShared()) candidate = GetFreeCustomerID(shop, candidate, kCustomerNumbersSearchBound);
  return candidate;
}

int TDModuleCustomer::GetNewCustomerIDByKana(const QString& kana, int shopID) {
  const int shop = CustomerNumbersShop(shopID);
  const int code = GetKanaRowCode(kana);
  if (code < 1 || code >= 99) return 0;
  const int start = code * 10000;
  const int end = (code + 1) * 10000 - 1;
  TQuery& q = QueryGetNewCustomerID_Kana;
  q.Close();
  q.ParamByName(F("SHOPID")).SetAsInteger(shop);
  q.ParamByName(F("STARTID")).SetAsInteger(start);
  q.ParamByName(F("ENDID")).SetAsInteger(end);
  const int highest = CustomerNumbersMax(q);
  int candidate = highest < 0 ? start + 1 : highest + 1;
  if (CustomerNumbersShared()) candidate = GetFreeCustomerID(shop, candidate, kCustomerNumbersSearchBound);
  return candidate;
}

int TDModuleCustomer::GetFreeCustomerID(int shopID, int startID, int maxID) {
  // A candidate at or above the bound is looked at once (the kana blocks above 99,999).
  // With shared data the reservation is a test-and-set under the lock file's own lock, so
  // two PCs never both get the number.
  const bool shared = CustomerNumbersShared();
  for (int n = startID;; ++n) {
    if (!CustomerRowExists(shopID, n) && (!shared || SharedLockFile->TryLockNewCustomer(n))) return n;
    if (n + 1 >= maxID) return 0;  // nothing free: the caller asks for another number
  }
}

bool TDModuleCustomer::ReserveNewCustomerID(int shopID, int customerID) {
  const int shop = CustomerNumbersShop(shopID);
  if (CustomerRowExists(shop, customerID)) return false;
  return !CustomerNumbersShared() || SharedLockFile->TryLockNewCustomer(customerID);
}

void TDModuleCustomer::ReleaseNewCustomerID(int customerID) {
  if (CustomerNumbersShared()) SharedLockFile->UnlockNewCustomer(customerID);
}

bool TDModuleCustomer::FindBlankCustomerIDs(int shopID, int fromID, int toID, int maxCount, QStringList& list) {
  QString sql = QStringLiteral("SELECT CustomerID FROM \"Customer.db\" \nWHERE ShopID=%1").arg(shopID);
  if (fromID > 0) sql += QStringLiteral(" AND CustomerID>=%1").arg(fromID);
  if (toID > 0) sql += QStringLiteral(" AND CustomerID<=%1").arg(toID);
  sql += QStringLiteral("\nORDER BY CustomerID");
  TQuery& q = QueryTool;
  q.Close();
  q.SetSQLText(sql);
  TCustomerCloseGuard close(q);
  q.Open();
  list.clear();
  const int limit = maxCount < 1 ? 1 : maxCount;
  q.First();
  if (q.Eof()) return false;
  TField& id = q.FieldByName(F("CustomerID"));
  int previous = id.AsInteger();
  for (q.Next(); !q.Eof(); q.Next()) {
    const int current = id.AsInteger();
    for (int n = previous + 1; n < current; ++n) {
      list << QString::number(n);
      if (list.size() >= limit) return true;
    }
    previous = current;
  }
  return !list.isEmpty();
}
