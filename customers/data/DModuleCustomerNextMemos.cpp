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

using vesmar::customers::F;
using vesmar::customers::OpenCustomerTable;
using vesmar::customers::TCustomerCloseGuard;

namespace {

int CustomerNextInputShop() { return CurrentShop ? CurrentShop->ID() : 0; }

// Referral notices name the introduced customer: one memo in the whole table, which moves
// to the new introducer when the introducer changes.
bool CustomerNextMovesBetweenCustomers(const QString& key) { return key.startsWith(QStringLiteral("INTRO_")); }

}  // namespace

void TDModuleCustomer::LoadNextMemos(TCustomer* customer, TCustomerNextMemoList* list) {
  const auto rows = Session()->SelectRows(
      QStringLiteral("SELECT No, Visible, ImageIndex, MethodOnNextTime, Caption, RegisterDate, SpecialKey "
                     "FROM Customer_Next WHERE ShopID = ? AND CustomerID = ? ORDER BY InputShopID, No"),
      {CustomerShopID(customer), customer->ID()});
  list->Clear();
  for (const auto& row : rows) {
    auto memo = TCustomerNextMemo::New();
    memo->No = row[0].toInt();
    memo->Visible = row[1].isNull() || row[1].toInt() != 0;
    memo->ImageIndex = row[2].isNull() ? -1 : row[2].toInt();
    memo->MethodOnNextTime = static_cast<uint8_t>(row[3].toInt());
    memo->SetCaption(row[4].toString());
    memo->RegisterDate = row[5].toDouble();
    memo->SpecialKey = row[6].toString();
    list->Add(memo.release());
  }
  if (!Environment || Environment->NextMemo.Enabled_Approach) AddApproachMemos(customer, list);
}

void TDModuleCustomer::AddApproachMemos(TCustomer* customer, TCustomerNextMemoList* list) {
  auto session = Session();
  if (!session->TableExists(QStringLiteral("~Customer_Ap"))) return;
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT ItemType, ApCount, ApSales FROM \"~Customer_Ap\" WHERE CustomerKey = ?"),
      {customer->GetCustomerKey()});
  for (const auto& row : rows) {
    const int itemType = row[0].toInt();
    auto memo = TCustomerNextMemo::New();
    memo->SpecialKey = QStringLiteral("APPROACH_") + QString::number(itemType);
    const Currency sales = Currency(row[2].toDouble());
    memo->SetCaption(Format(itemType == 0 ? QStringLiteral("技術APがありました ( %d件 %m )")
                                          : QStringLiteral("商品APがありました ( %d件 %m )"),
                            {row[1].toInt(), sales}));
    memo->ImageIndex = itemType == 0 ? 40 : 41;
    list->Add(memo.release());
  }
}

int TDModuleCustomer::SaveNextMemo(TCustomer* customer, TCustomerNextMemo* memo, TVesmarSlip* nextSlip) {
  return SaveNextMemoOfCustomer(CustomerShopID(customer), customer->ID(), memo, nextSlip);
}

int TDModuleCustomer::SaveNextMemoOfCustomer(int shopID, int customerID, TCustomerNextMemo* memo,
                                             TVesmarSlip* nextSlip) {
  if (IsBirthdayMemoKey(memo->SpecialKey)) return 0;
  const int inputShop = CustomerNextInputShop();
  if (memo->No <= 0) {
    const QVariant largest = Session()->SelectValue(
        QStringLiteral("SELECT MAX(No) FROM Customer_Next WHERE ShopID = ? AND CustomerID = ? AND InputShopID = ?"),
        {shopID, customerID, inputShop});
    memo->No = largest.isNull() ? 1 : largest.toInt() + 1;
  }
  TTable& t = TableCustomer_Next;
  OpenCustomerTable(t, QStringLiteral("Customer_Next.db"));
  TCustomerCloseGuard close(t);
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
    Session()->ExecNative(QStringLiteral("DELETE FROM Customer_Next WHERE ShopID = ? AND CustomerID = ?"),
                          {CustomerShopID(customer), customer->ID()});
    return 0;
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("次回来店メモの削除"), e);
    return -1;
  }
}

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
