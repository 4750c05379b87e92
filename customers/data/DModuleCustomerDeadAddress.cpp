// Undeliverable mail addresses (Customer_DeadAddress.db) and the prepaid courses a
// customer bought (Customer_Prepaid.db) with the slip lines that used them.
#include "customers/data/VesmarCustomerDm.h"

#include "core/model/MenuClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "customers/data/CustomerDmSupport.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"

using vesmar::customers::F;

namespace {

// Gives the address inside the customer object itself. Any mailNo but 1 means the second address,
// and CustomerDeadMailColumn has to choose the same way, since UpdateMailAddress writes this value
// to that column.
QString& CustomerDeadMail(TCustomer* customer, int mailNo) {
  return mailNo == 1 ? customer->Address()->Email1 : customer->Address()->Email2;
}

// A column name cannot be bound as a parameter, so it is put into the statement text; it is one of
// these two fixed names.
QString CustomerDeadMailColumn(int mailNo) { return mailNo == 1 ? QStringLiteral("Email1") : QStringLiteral("Email2"); }

}  // namespace

// Records the address held in the customer object as undeliverable, clears its column in the
// customer row and adds a memo about it. The object keeps its address, and true means that a
// customer row was changed.
bool TDModuleCustomer::AddDeadAddress(TCustomer* customer, int mailNo) {
  auto session = Session();
  const int shopID = CustomerShopID(customer);
  const QVariant largest = session->SelectValue(
      QStringLiteral("SELECT MAX(No) FROM Customer_DeadAddress WHERE ShopID = ? AND CustomerID = ? AND MailNo = ?"),
      {shopID, customer->ID(), mailNo});
  // Numbers run separately for each customer and mailNo: after 1 and 3 comes 4, and with no row
  // MAX is NULL and the first number is 1.
  const int no = largest.isNull() ? 1 : largest.toInt() + 1;
  TDbTransaction transaction(session);
  try {
    session->ExecNative(QStringLiteral("INSERT INTO Customer_DeadAddress (ShopID, CustomerID, MailNo, No, Method, "
                                       "Date, Email) VALUES (?, ?, ?, ?, 1, ?, ?)"),
                        {shopID, customer->ID(), mailNo, no, Date(), CustomerDeadMail(customer, mailNo)});
  } catch (const std::exception& e) {
    // A failed insert is only logged; the address is still taken out of the customer row.
    vesmar::customers::LogCustomerError(QStringLiteral("不達メールアドレスの記録"), e);
  }
  const bool updated =
      session->ExecNative(QStringLiteral("UPDATE Customer SET %1 = NULL WHERE ShopID = ? AND CustomerID = ?")
                              .arg(CustomerDeadMailColumn(mailNo)),
                          {shopID, customer->ID()}) > 0;
  if (updated) {
    auto memo = TCustomerNextMemo::New();
    // DeleteDeadAddress builds the same key, with 0 at the end, to find this memo again, so the
    // two calls must stay alike.
    memo->SpecialKey = MakeDeadMailMemoKey(shopID, customer->ID(), mailNo, 0);
    memo->SetCaption(QStringLiteral("メールアドレスを削除しました"));
    memo->ImageIndex = 37;
    if (SaveNextMemo(customer, memo.get(), nullptr) < 0) return false;  // rolled back
  }
  // Also reached when no customer row matched: the record inserted above is then kept and the
  // result is false.
  transaction.Commit();
  return updated;
}

// Stores the address the customer object holds at this moment, so the new text must be set there
// before the call.
bool TDModuleCustomer::UpdateMailAddress(TCustomer* customer, int mailNo) {
  auto session = Session();
  TDbTransaction transaction(session);
  const bool updated =
      session->ExecNative(QStringLiteral("UPDATE Customer SET %1 = ? WHERE ShopID = ? AND CustomerID = ?")
                              .arg(CustomerDeadMailColumn(mailNo)),
                          {CustomerDeadMail(customer, mailNo), CustomerShopID(customer), customer->ID()}) > 0;
  if (updated) {
    auto memo = TCustomerNextMemo::New();
    memo->SetCaption(QStringLiteral("メールアドレスを修正しました"));
    memo->ImageIndex = 36;
    // Leaving without Commit drops the address change too, so the address and its memo are stored
    // together or not at all.
    if (SaveNextMemo(customer, memo.get(), nullptr) < 0) return false;
  }
  transaction.Commit();
  return updated;
}

int TDModuleCustomer::LoadDeadAddresses(TCustomer* customer) {
  TDeadMailAddressList* list = customer->DeadMailAddresses();
  list->Clear();
  const auto rows = Session()->SelectRows(
      QStringLiteral("SELECT MailNo, Date, Email, No FROM Customer_DeadAddress WHERE ShopID = ? AND CustomerID = ? "
                     "ORDER BY Date DESC, No DESC"),
      {CustomerShopID(customer), customer->ID()});
  for (const auto& row : rows) {
    auto item = TDeadMailAddress::New();
    item->MailNo = row[0].toInt();
    item->Date = row[1].toDouble();
    item->SetCaption(row[2].toString());
    // Tag carries the row's No, the last part of the key by which DeleteDeadAddress finds the row.
    item->Tag = row[3].toInt();
    list->AddItem(item.release(), false);
  }
  return list->Count();
}

bool TDModuleCustomer::DeleteDeadAddress(TCustomer* customer, TDeadMailAddress* deadAddress) {
  const int shopID = CustomerShopID(customer);
  // Copied early because the memo key below needs it after the entry has been removed from the
  // list, when the object may no longer exist.
  const int mailNo = deadAddress->MailNo;
  Session()->ExecNative(
      QStringLiteral("DELETE FROM Customer_DeadAddress WHERE ShopID = ? AND CustomerID = ? AND MailNo = ? AND No = ?"),
      {shopID, customer->ID(), mailNo, deadAddress->Tag});
  customer->DeadMailAddresses()->Remove(deadAddress);
  const QString key = MakeDeadMailMemoKey(shopID, customer->ID(), mailNo, 0);
  // Searches only the memos the customer object holds; a memo that was not loaded is not found and
  // stays stored.
  if (auto* memo = static_cast<TCustomerNextMemo*>(customer->NextMemos()->FindByKey(key))) {
    // The stored memo goes first, while the object is still in the list and can be passed on.
    DeleteNextMemo(customer, memo);
    customer->NextMemos()->Remove(memo);
  }
  return true;
}

int TDModuleCustomer::LoadCustomerPrepaids(TCustomer* customer) {
  // Menus() holds copies of the master menus here, owned by the customer.
  TVesmarMenuList* list = customer->Menus();
  list->SetOwnsObjects(true);
  list->Clear();
  auto session = Session();
  // A data folder without this table simply has no courses; the list has already been emptied, so
  // no old entries remain.
  if (!session->TableExists(QStringLiteral("Customer_Prepaid"))) return 0;
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT ItemType, MenuID, PrepaidID, Status, UsedValue, Date, SlipID FROM Customer_Prepaid "
                     "WHERE CustomerShopID = ? AND CustomerID = ? ORDER BY Date DESC"),
      {CustomerShopID(customer), customer->ID()});
  for (const auto& row : rows) {
    const int itemType = row[0].toInt();
    // Type 0 looks among the technique menus, any other type among the item menus, because the two
    // lists number their menus separately.
    const TVesmarMenuList* masters = itemType == 0 ? AllTechMenuList : ItemMenuList;
    const TVesmarMenuItem* master = masters ? masters->FindByID(row[1].toInt()) : nullptr;
    if (!master) continue;  // the menu was deleted from the master
    auto item = TVesmarMenuItem::NewWithKind(itemType == 0 ? 0 : 1);
    // The master's values come first, so that they cannot overwrite the purchase data set below.
    item->Assign(master);
    item->PrepaidRefID = row[2].toInt();
    const int status = row[3].toInt();
    // Status 0 means the course is still open, so the entry is enabled; any other status marks it
    // finished and disables it.
    item->PrepaidFinished = status != 0;
    item->PrepaidUsedCount = row[4].toInt();
    item->PrepaidDate = row[5].toDouble();
    item->Tag = row[6].toInt();
    item->SetEnabled(status == 0);
    list->AddItem(item.release(), false);  // the same course may have been bought twice
  }
  return list->Count();
}

// Lists the slip lines that used one prepaid course, oldest first. The caller owns the list, which
// is empty rather than null when the table is missing or nothing matches.
TVesmarSlipItemList* TDModuleCustomer::GetPrepaidUses(int shopID, int prepaidID, uint8_t itemType) {
  auto uses = std::make_unique<TVesmarSlipItemList>();
  const bool tech = itemType == 0;
  const QString table = tech ? QStringLiteral("Slip_T") : QStringLiteral("Slip_I");
  auto session = Session();
  if (!session->TableExists(table)) return uses.release();
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT %1, Price, Off, PrepaidID, Date, SlipID FROM %2 WHERE ShopID = ? AND PrepaidID = ? "
                     "AND PrepaidNo = 2 ORDER BY Date")
          .arg(tech ? QStringLiteral("TechID") : QStringLiteral("ItemID"), table),
      {shopID, prepaidID});
  const TVesmarMenuList* masters = tech ? AllTechMenuList : ItemMenuList;
  int n = 0;
  for (const auto& row : rows) {
    const TVesmarMenuItem* master = masters ? masters->FindByID(row[0].toInt()) : nullptr;
    // Unlike the course list above, a use whose menu has left the master is still listed: a bare
    // line of the same kind takes the menu number from the slip.
    auto line = master ? TVesmarSlipItem::NewFromMenu(master) : TVesmarSlipItem::NewLine(tech ? 0 : 1);
    if (!master) line->SetID(row[0].toInt());
    line->Price = Currency(row[1].toDouble());
    line->Off = Currency(row[2].toDouble());
    line->PrepaidRefID = row[3].toInt();
    // The memo shows the date of use; 5 March 2024 begins 2024年03月05日, followed by the weekday in
    // brackets.
    line->Memo = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\""), row[4].toDouble());
    line->Tag = row[5].toInt();
    // Numbered from 1 in date order, independent of the slip number, which Tag keeps.
    line->No = ++n;
    uses->AddItem(line.release(), false);  // the same menu may have used the course several times
  }
  return uses.release();
}
