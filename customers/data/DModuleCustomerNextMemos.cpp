// Next-visit memos of customers (Customer_Next.db), the approach notices, and the memo
// handling when a settled slip is saved.
#include "customers/data/VesmarCustomerDm.h"

#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerDmSupport.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"

#include <QHash>
#include <QSet>

using vesmar::customers::F;
using vesmar::customers::OpenCustomerTable;
using vesmar::customers::TCustomerCloseGuard;

namespace {

// Moves next-visit memos between Customer_Next and the customers' memo lists. Loading fills a list
// from the stored rows and then appends notices built from ~Customer_Ap, unless the settings turn
// these off. Saving goes through SaveNextMemoOfCustomer, which finds or creates the one row of a
// memo. A row is identified by the customer's shop, the customer number, the input shop and No;
// the input shop is the current shop, or 0 when there is none. SaveNextMemosOfSlip hides the memos
// due at a visit and stores them with a reference to the slip.
int CustomerNextInputShop() { return CurrentShop ? CurrentShop->ID() : 0; }

// Referral notices name the introduced customer: one memo in the whole table, which moves
// to the new introducer when the introducer changes.
bool CustomerNextMovesBetweenCustomers(const QString& key) { return key.startsWith(QStringLiteral("INTRO_")); }

// From this many customers on, their memos are read shop by shop instead of one by one.
constexpr int CustomerNextBatchMinimum = 64;

// One Customer_Next row (No, Visible, ImageIndex, MethodOnNextTime, Caption, RegisterDate,
// SpecialKey from column `first` on) as a memo.
std::unique_ptr<TCustomerNextMemo> CustomerNextMemoFromRow(const std::vector<QVariant>& row, int first) {
  auto memo = TCustomerNextMemo::New();
  // `first` is 0 for LoadNextMemos and 2 for the batch read, whose rows begin with ShopID and
  // CustomerID. Both SELECTs must keep these seven columns in this order.
  memo->No = row[first].toInt();
  // A null Visible counts as visible and a null ImageIndex becomes -1; plain toInt would turn both
  // into 0, a hidden memo with image 0.
  memo->Visible = row[first + 1].isNull() || row[first + 1].toInt() != 0;
  memo->ImageIndex = row[first + 2].isNull() ? -1 : row[first + 2].toInt();
  memo->MethodOnNextTime = static_cast<uint8_t>(row[first + 3].toInt());
  memo->SetCaption(row[first + 4].toString());
  memo->RegisterDate = row[first + 5].toDouble();
  memo->SpecialKey = row[first + 6].toString();
  return memo;
}

// The notice of approach sales (technique 0, goods otherwise) of the approach work table.
std::unique_ptr<TCustomerNextMemo> CustomerApproachMemo(int itemType, int count, double sales) {
  auto memo = TCustomerNextMemo::New();
  // The item type keeps the notices apart: type 0 gives APPROACH_0 with image 40, type 1 gives
  // APPROACH_1 with image 41.
  memo->SpecialKey = QStringLiteral("APPROACH_") + QString::number(itemType);
  memo->SetCaption(Format(itemType == 0 ? QStringLiteral("技術APがありました ( %d件 %m )")
                                        : QStringLiteral("商品APがありました ( %d件 %m )"),
                          {count, Currency(sales)}));
  memo->ImageIndex = itemType == 0 ? 40 : 41;
  return memo;
}

}  // namespace

void TDModuleCustomer::LoadNextMemos(TCustomer* customer, TCustomerNextMemoList* list) {
  const auto rows = Session()->SelectRows(
      QStringLiteral("SELECT No, Visible, ImageIndex, MethodOnNextTime, Caption, RegisterDate, SpecialKey "
                     "FROM Customer_Next WHERE ShopID = ? AND CustomerID = ? ORDER BY InputShopID, No"),
      {CustomerShopID(customer), customer->ID()});
  // Cleared only after the query has returned, so a failing SELECT leaves the previous list in
  // place.
  list->Clear();
  for (const auto& row : rows) list->Add(CustomerNextMemoFromRow(row, 0).release());
  if (!Environment || Environment->NextMemo.Enabled_Approach) AddApproachMemos(customer, list);
}

// Gives each customer the same memos in the same order as LoadNextMemos, but from 64 customers on
// with one SELECT for the memos and one for the notices. Database errors are logged here and not
// passed on, so a search can still list its customers.
void TDModuleCustomer::LoadNextMemosOfCustomers(const QList<TCustomer*>& customers) {
  // A handful of customers: one statement each is cheaper than reading the shops' memos.
  if (customers.size() < CustomerNextBatchMinimum) {
    for (TCustomer* c : customers) {
      // Caught per customer, so one failed read does not keep the others from getting their memos.
      try {
        LoadNextMemos(c, c->NextMemos());
      } catch (const std::exception& e) {
        vesmar::customers::LogCustomerError(QStringLiteral("次回来店メモの読み込み"), e);
      }
    }
    return;
  }
  try {
    QHash<QPair<int, int>, TCustomer*> byNumber;
    QSet<int> shops;
    for (TCustomer* c : customers) {
      // Emptied up front because a customer without rows is not reached by the loop over the
      // result and would keep old memos.
      c->NextMemos()->Clear();
      const int shop = CustomerShopID(c);
      // The number alone is not enough: customers of two shops may share it.
      byNumber.insert({shop, c->ID()}, c);
      shops.insert(shop);
    }
    // Shop numbers are integers of our own list, so the IN list holds nothing from outside.
    QStringList shopList;
    for (int shop : shops) shopList << QString::number(shop);
    const auto rows = Session()->SelectRows(
        QStringLiteral("SELECT ShopID, CustomerID, No, Visible, ImageIndex, MethodOnNextTime, Caption, RegisterDate, "
                       "SpecialKey FROM Customer_Next WHERE ShopID IN (%1) ORDER BY ShopID, CustomerID, InputShopID, No")
            .arg(shopList.join(u',')));
    for (const auto& row : rows) {
      // The query returns the memos of everyone in these shops; rows of customers outside the
      // given list find no entry and are skipped.
      TCustomer* c = byNumber.value({row[0].toInt(), row[1].toInt()});
      if (c) c->NextMemos()->Add(CustomerNextMemoFromRow(row, 2).release());
    }
    // The stored memos are already in the lists at this point, so returning here leaves out only
    // the notices.
    if (Environment && !Environment->NextMemo.Enabled_Approach) return;
    auto session = Session();
    if (!session->TableExists(QStringLiteral("~Customer_Ap"))) return;
    QHash<QString, TCustomer*> byKey;
    for (TCustomer* c : customers) byKey.insert(c->GetCustomerKey(), c);
    // The work table is read whole and matched by customer key in memory, where AddApproachMemos
    // would need a query per customer.
    for (const auto& row :
         session->SelectRows(QStringLiteral("SELECT CustomerKey, ItemType, ApCount, ApSales FROM \"~Customer_Ap\""))) {
      if (TCustomer* c = byKey.value(row[0].toString()))
        c->NextMemos()->Add(CustomerApproachMemo(row[1].toInt(), row[2].toInt(), row[3].toDouble()).release());
    }
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("次回来店メモの読み込み"), e);
  }
}

void TDModuleCustomer::AddApproachMemos(TCustomer* customer, TCustomerNextMemoList* list) {
  auto session = Session();
  // As long as the work table does not exist there are simply no notices; this is not an error.
  if (!session->TableExists(QStringLiteral("~Customer_Ap"))) return;
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT ItemType, ApCount, ApSales FROM \"~Customer_Ap\" WHERE CustomerKey = ?"),
      {customer->GetCustomerKey()});
  for (const auto& row : rows)
    list->Add(CustomerApproachMemo(row[0].toInt(), row[1].toInt(), row[2].toDouble()).release());
}

int TDModuleCustomer::SaveNextMemo(TCustomer* customer, TCustomerNextMemo* memo, TVesmarSlip* nextSlip) {
  return SaveNextMemoOfCustomer(CustomerShopID(customer), customer->ID(), memo, nextSlip);
}

// Returns the memo's No, 0 for a birthday memo, which is not stored, or -1 when Post fails. Only
// Post is guarded: an error while numbering, opening or searching reaches the caller as an
// exception.
int TDModuleCustomer::SaveNextMemoOfCustomer(int shopID, int customerID, TCustomerNextMemo* memo,
                                             TVesmarSlip* nextSlip) {
  if (IsBirthdayMemoKey(memo->SpecialKey)) return 0;
  const int inputShop = CustomerNextInputShop();
  // Numbers run per customer and input shop: a largest No of 4 gives 5, no rows give 1. The number
  // is kept in the memo, so saving the same object again finds its row.
  if (memo->No <= 0) {
    const QVariant largest = Session()->SelectValue(
        QStringLiteral("SELECT MAX(No) FROM Customer_Next WHERE ShopID = ? AND CustomerID = ? AND InputShopID = ?"),
        {shopID, customerID, inputShop});
    memo->No = largest.isNull() ? 1 : largest.toInt() + 1;
  }
  TTable& t = TableCustomer_Next;
  OpenCustomerTable(t, QStringLiteral("Customer_Next.db"));
  TCustomerCloseGuard close(t);
  // The full key is tried first, then the special key, so a notice created anew reuses its row
  // instead of appearing twice. An INTRO_ key is searched without regard to the customer: if the
  // introducer changes from customer 20 to 35, the row stored under 20 is edited and receives
  // number 35 below.
  if (t.FindKey({shopID, customerID, inputShop, memo->No})) {
    t.Edit();
  } else if (!memo->SpecialKey.isEmpty() &&
             (CustomerNextMovesBetweenCustomers(memo->SpecialKey)
                  ? t.Locate(F("SpecialKey"), QVariant(memo->SpecialKey))
                  : t.Locate(F("ShopID;CustomerID;SpecialKey"), {shopID, customerID, memo->SpecialKey}))) {
    t.Edit();
  } else {
    t.Append();
  }
  // The key fields are written for edits too, since a row found by its special key may still carry
  // another customer, input shop or No.
  t.FieldByName(F("ShopID")).SetAsInteger(shopID);
  t.FieldByName(F("CustomerID")).SetAsInteger(customerID);
  t.FieldByName(F("InputShopID")).SetAsInteger(inputShop);
  t.FieldByName(F("No")).SetAsInteger(memo->No);
  t.FieldByName(F("Status")).SetAsInteger(0);
  t.FieldByName(F("Visible")).SetAsBoolean(memo->Visible);
  t.FieldByName(F("ImageIndex")).SetAsInteger(memo->ImageIndex);
  t.FieldByName(F("MethodOnNextTime")).SetAsInteger(memo->MethodOnNextTime);
  t.FieldByName(F("Caption")).SetAsString(memo->Caption);
  t.FieldByName(F("RegisterDate")).SetAsDateTime(memo->RegisterDate);
  t.FieldByName(F("LastUpdate")).SetAsDateTime(Date());
  t.FieldByName(F("SpecialKey")).SetAsString(memo->SpecialKey);
  // Without a slip both reference columns stay untouched, so editing a memo keeps a reference
  // stored earlier.
  if (nextSlip) {
    if (nextSlip->Shop)
      t.FieldByName(F("NextSlipShopID")).SetAsInteger(nextSlip->Shop->ID());
    else
      t.FieldByName(F("NextSlipShopID")).Clear();
    t.FieldByName(F("NextSlipID")).SetAsInteger(nextSlip->ID());
  }
  try {
    t.Post();
    return memo->No;
  } catch (const std::exception& e) {
    t.Cancel();
    vesmar::customers::LogCustomerError(QStringLiteral("次回来店メモの保存"), e);
    return -1;
  }
}

int TDModuleCustomer::DeleteNextMemo(TCustomer* customer, TCustomerNextMemo* memo) {
  try {
    // The input shop is the current one, as in the save. The result is 0 even if no row matched;
    // the memo object in the list is not touched.
    Session()->ExecNative(
        QStringLiteral("DELETE FROM Customer_Next WHERE ShopID = ? AND CustomerID = ? AND InputShopID = ? AND No = ?"),
        {CustomerShopID(customer), customer->ID(), CustomerNextInputShop(), memo->No});
    return 0;
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("次回来店メモの削除"), e);
    return -1;
  }
}

int TDModuleCustomer::DeleteNextMemos(TCustomer* customer) {
  try {
    // No condition on InputShopID here: the memos entered by every shop go.
    Session()->ExecNative(QStringLiteral("DELETE FROM Customer_Next WHERE ShopID = ? AND CustomerID = ?"),
                          {CustomerShopID(customer), customer->ID()});
    return 0;
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("次回来店メモの削除"), e);
    return -1;
  }
}

// Returns how many memos it hid. With three visible memos of methods 0, 1 and 2, the first stays,
// the other two are hidden, the third's caption is added to the customer's notes, and the result
// is 2.
int TDModuleCustomer::SaveNextMemosOfSlip(TVesmarSlip* slip) {
  if (!slip || !slip->Customer()) return 0;
  TCustomer* customer = slip->Customer();
  int handled = 0;
  bool memoChanged = false;
  TCustomerNextMemoList* memos = customer->NextMemos();
  for (int i = 0; i < memos->Count(); ++i) {
    TCustomerNextMemo* memo = memos->GetItem(i);
    if (!memo->Visible || memo->MethodOnNextTime == 0) continue;
    if (memo->MethodOnNextTime == 2) {
      customer->Memo += QStringLiteral("\r\n") + memo->Caption;
      memoChanged = true;
    }
    // Set before the save so that the row is stored as hidden and the next slip passes over it. A
    // birthday memo would be hidden in memory only, because SaveNextMemo does not write it.
    memo->Visible = false;
    SaveNextMemo(customer, memo, slip);
    ++handled;
  }
  if (memoChanged) {
    // The memo text moved into the customer's notes is stored with the slip's save (the
    // same transaction), so it is not lost while the memo itself is already hidden.
    Session()->ExecNative(QStringLiteral("UPDATE Customer SET Memo = ? WHERE ShopID = ? AND CustomerID = ?"),
                          {customer->Memo, CustomerShopID(customer), customer->ID()});
  }
  return handled;
}
