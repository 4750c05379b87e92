// Regular techniques (Customer_Tech.db) and evaluation categories (Customer_Category.db,
// a history of periods) of customers.
#include "customers/data/VesmarCustomerDm.h"

#include "core/model/CustomerMasters.h"
#include "customers/data/CustomerDmSupport.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"

using vesmar::customers::F;
using vesmar::customers::OpenCustomerTable;
using vesmar::customers::TCustomerCloseGuard;

namespace {

// The last day of the current period.
TDateTime CustomerTechsOpenEnd() { return EncodeDate(9999, 12, 31); }

// Shop 3 and customer 120 give "3-120". SaveCustomerCategory looks up the stored period by this
// text and writes it to CustomerKey, so both uses must keep the same form.
QString CustomerTechsKey(int shopID, int customerID) { return QStringLiteral("%1-%2").arg(shopID).arg(customerID); }

}  // namespace

// ---- regular techniques ----------------------------------------------------------------------

int TDModuleCustomer::LoadCustomerTechs(TCustomer* customer) {
  // Emptied first, so loading the same customer again does not add each technique twice.
  customer->RegularTechs()->Clear();
  const auto rows = Session()->SelectRows(
      QStringLiteral("SELECT TechID FROM Customer_Tech WHERE ShopID = ? AND CustomerID = ?"),
      {CustomerShopID(customer), customer->ID()});
  // An ID that RegularTechList does not know is skipped. The result therefore counts the
  // techniques found, not the rows read.
  for (const auto& row : rows)
    if (TNumberedObject* tech = RegularTechList->FindByID(row[0].toInt())) customer->RegularTechs()->Add(tech);
  return customer->RegularTechs()->Count();
}

// Replaces the whole set: the customer's rows are deleted, then one is appended for each technique
// in the list, so an empty list just clears them. An error in the delete goes to the caller before
// anything is appended, while a row that fails to post is logged and left out of the returned
// count.
int TDModuleCustomer::SaveCustomerTechs(TCustomer* customer) {
  const int shopID = CustomerShopID(customer);
  Session()->ExecNative(QStringLiteral("DELETE FROM Customer_Tech WHERE ShopID = ? AND CustomerID = ?"),
                        {shopID, customer->ID()});
  TTable& t = TableCustomer_Tech;
  OpenCustomerTable(t, QStringLiteral("Customer_Tech.db"));
  TCustomerCloseGuard close(t);
  // This column is optional: the field is looked up once before the loop and tested for null at
  // each row.
  TField* lastUpdate = t.FindField(F("LastUpdate"));
  int posted = 0;
  for (TNumberedObject* tech : *customer->RegularTechs()) {
    t.Append();
    t.FieldByName(F("ShopID")).SetAsInteger(shopID);
    t.FieldByName(F("CustomerID")).SetAsInteger(customer->ID());
    t.FieldByName(F("TechID")).SetAsInteger(tech->ID());
    if (lastUpdate) lastUpdate->SetAsDateTime(Date());
    try {
      t.Post();
      ++posted;
    } catch (const std::exception& e) {
      // Leaves insert mode, so the next technique starts on a fresh row.
      t.Cancel();
      vesmar::customers::LogCustomerError(QStringLiteral("定期技術の保存"), e);
    }
  }
  return posted;
}

// Gives 0 or -1, not a number of rows. A database error is logged here and does not reach the
// caller.
int TDModuleCustomer::DeleteCustomerTechs(TCustomer* customer) {
  try {
    Session()->ExecNative(QStringLiteral("DELETE FROM Customer_Tech WHERE ShopID = ? AND CustomerID = ?"),
                          {CustomerShopID(customer), customer->ID()});
    return 0;
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("定期技術の削除"), e);
    return -1;
  }
}

// ---- categories ------------------------------------------------------------------------------

bool TDModuleCustomer::ReadCategoryOfDay(const QString& customerKey, TDateTime date, int& countID, int& salesID,
                                         TDateTime& startDate) {
  // Reset before the query because callers use these values even when no period is found; 0 then
  // stands for no category.
  countID = salesID = 0;
  startDate = 0;
  // The time of day is cut off because the end day belongs to the period: day 45000.6 would
  // otherwise miss a period ending on 45000.
  const TDateTime day = DateOf(date);
  // Should periods overlap, the one that started last wins.
  const auto rows = Session()->SelectRows(
      QStringLiteral("SELECT CountCategoryID, SalesCategoryID, StartDate FROM Customer_Category "
                     "WHERE CustomerKey = ? AND StartDate <= ? AND EndDate >= ? ORDER BY StartDate DESC"),
      {customerKey, day, day});
  if (rows.empty()) return false;
  countID = rows[0][0].toInt();
  salesID = rows[0][1].toInt();
  startDate = rows[0][2].toDouble();
  return true;
}

int TDModuleCustomer::LoadCustomerCategory(TCustomer* customer, TDateTime date) {
  int countID = 0, salesID = 0;
  TDateTime start = 0;
  // The result is not checked: without a period both IDs stay 0 and are looked up like any others.
  ReadCategoryOfDay(customer->GetCustomerKey(), date, countID, salesID, start);
  customer->CountCategory = CountCategoryList->FindByID(countID);
  customer->SalesCategory = SalesCategoryList->FindByID(salesID);
  return 1;
}

// Makes the given categories valid from today. A stored period from an earlier day is closed and a
// new row appended; one that began today is overwritten; with none found, a row is just appended.
// Gives 1 when the new values are posted, -1 when that fails.
int TDModuleCustomer::WriteCategoryPeriod(int shopID, int customerID, const QString& customerKey, int countID,
                                          int salesID, bool hasStored, TDateTime storedStart, const QString& memo) {
  const TDateTime today = Date();
  TTable& t = TableCustomer_Category;
  OpenCustomerTable(t, QStringLiteral("Customer_Category.db"));
  TCustomerCloseGuard close(t);
  bool editing = false;
  if (hasStored && t.FindKey({shopID, customerID, storedStart})) {
    // With today 10 May, a period from 1 May gets 9 May as its end and the new one starts on 10
    // May. Both limits count as inside a period, so ending the old one today would make two match.
    if (DateOf(storedStart) < today) {
      // The period ends yesterday; a new one starts today.
      t.Edit();
      t.FieldByName(F("EndDate")).SetAsDateTime(today - 1);
      t.FieldByName(F("ModifiedDate")).SetAsDateTime(today);
      t.FieldByName(F("Status")).SetAsInteger(1);
      try {
        t.Post();
      } catch (const std::exception& e) {
        t.Cancel();
        vesmar::customers::LogCustomerError(QStringLiteral("評価区分の期間の終了"), e);
      }
    } else {
      // A period begun today is changed in place: closing it would put its end a day before its
      // start, and a second row would repeat its shop, customer and start date.
      t.Edit();
      editing = true;
    }
  }
  // Reached both when no stored row was found and after an old period was closed.
  if (!editing) t.Append();
  t.FieldByName(F("ShopID")).SetAsInteger(shopID);
  t.FieldByName(F("CustomerID")).SetAsInteger(customerID);
  t.FieldByName(F("CustomerKey")).SetAsString(customerKey);
  t.FieldByName(F("StartDate")).SetAsDateTime(today);
  // The far end date lets the lookups match this period on every later day until a change closes
  // it.
  t.FieldByName(F("EndDate")).SetAsDateTime(CustomerTechsOpenEnd());
  t.FieldByName(F("CountCategoryID")).SetAsInteger(countID);
  t.FieldByName(F("SalesCategoryID")).SetAsInteger(salesID);
  t.FieldByName(F("ModifiedDate")).SetAsDateTime(today);
  t.FieldByName(F("Status")).SetAsInteger(0);
  t.FieldByName(F("Memo")).SetAsString(memo);
  try {
    t.Post();
    return 1;
  } catch (const std::exception& e) {
    t.Cancel();
    vesmar::customers::LogCustomerError(QStringLiteral("評価区分の保存"), e);
    return -1;
  }
}

// Writes only when the categories differ from those valid today. Gives 0 for no change, otherwise
// the result of WriteCategoryPeriod.
int TDModuleCustomer::SaveCustomerCategory(TCustomer* customer) {
  const int shopID = CustomerShopID(customer);
  const QString key = CustomerTechsKey(shopID, customer->ID());
  int storedCount = 0, storedSales = 0;
  TDateTime start = 0;
  const bool hasStored = ReadCategoryOfDay(key, Date(), storedCount, storedSales, start);
  // A missing category counts as 0, the same as no stored period, so a customer who has neither
  // gets no row. Clearing stored categories 2 and 5 does differ, and starts a period with 0 and 0.
  const int countID = customer->CountCategory ? customer->CountCategory->ID() : 0;
  const int salesID = customer->SalesCategory ? customer->SalesCategory->ID() : 0;
  if (countID == storedCount && salesID == storedSales) return 0;
  return WriteCategoryPeriod(shopID, customer->ID(), key, countID, salesID, hasStored, start,
                             QStringLiteral("手動更新"));
}

// Reads visit counts and sales from ~cust_cate_cur, which must be filled beforehand. The inner
// joins drop a customer whose count or sales fit no range, leaving the stored category as it is.
// BETWEEN includes both limits, so ranges 1-5 and 5-10 would return a customer with count 5 twice.
int TDModuleCustomer::UpdateAllCustomerCategories() {
  auto session = Session();
  const TDateTime today = Date();
  // Categories are those of the customer's own shop: another shop's ranges say nothing
  // about this customer.
  const auto candidates = session->SelectRows(
      QStringLiteral("SELECT C.CustomerKey, C.ShopID, C.CustomerID, CC.CategoryID, CS.CategoryID "
                     "FROM \"~cust_cate_cur\" W "
                     "JOIN Customer C ON C.CustomerKey = W.CustomerKey "
                     "JOIN Cate_Count CC ON CC.ShopID = C.ShopID AND W.CNT BETWEEN CC.MinValue AND CC.MaxValue "
                     "JOIN Cate_Sales CS ON CS.ShopID = C.ShopID AND W.TotalSales BETWEEN CS.MinValue AND CS.MaxValue"));
  int posted = 0;
  for (const auto& row : candidates) {
    const QString key = row[0].toString();
    const int shopID = row[1].toInt();
    const int customerID = row[2].toInt();
    const int countID = row[3].toInt();
    const int salesID = row[4].toInt();
    const auto current = session->SelectRows(
        QStringLiteral("SELECT CountCategoryID, SalesCategoryID, StartDate FROM Customer_Category "
                       "WHERE ShopID = ? AND CustomerID = ? AND StartDate <= ? AND EndDate >= ?"),
        {shopID, customerID, today, today});
    const bool hasStored = !current.empty();
    // Unchanged customers are passed over, so repeated runs do not split their history into new
    // periods.
    if (hasStored && current[0][0].toInt() == countID && current[0][1].toInt() == salesID) continue;
    // Without a stored period, today serves as the key to search for; hasStored is passed as true
    // below, and when FindKey finds no such row one is appended.
    const TDateTime start = hasStored ? current[0][2].toDouble() : today;
    if (WriteCategoryPeriod(shopID, customerID, key, countID, salesID, true, start, QStringLiteral("一括処理")) == 1)
      ++posted;
  }
  // Counts the periods written; a customer whose write failed is not included and does not stop
  // the run.
  return posted;
}
