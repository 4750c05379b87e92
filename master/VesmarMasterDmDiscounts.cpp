// The staff daily report items (D_Items.DB), the bulk discounts (Discount.db, key
// ShopID;DiscountID) and the default staff-share rates (Distribute_Def.db, key
// StaffCount;No).
#include "core/model/VesmarDiscounts.h"
#include "core/model/VesmarTechStaffs.h"
#include "core/model/VesmarValueItems.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"

using namespace vesmar::master;

namespace {

QString DiscountsF(const char* name) { return QString::fromLatin1(name); }

// Gives a record its old ID back unless the save went through: a rolled-back save leaves
// no row under the ID it was given.
class TDiscountsKeepOldID {
 public:
  explicit TDiscountsKeepOldID(TNumberedObject* record) : FRecord(record), FOldID(record->ID()) {}
  ~TDiscountsKeepOldID() {
    if (!FSaved) FRecord->SetID(FOldID);
  }
  TDiscountsKeepOldID(const TDiscountsKeepOldID&) = delete;
  TDiscountsKeepOldID& operator=(const TDiscountsKeepOldID&) = delete;
  void Saved() { FSaved = true; }

 private:
  TNumberedObject* FRecord;
  int FOldID;
  bool FSaved = false;
};

}  // namespace

int TDModuleMaster::LoadDailyItemList() {
  // The enabled list refers to the records of the whole list: both are emptied, the
  // references first.
  ValueItems->Clear();
  AllValueItems->Clear();
  {
    OpenTable(TableD_Items, QStringLiteral("D_Items.DB"));
    TCloseGuard close(TableD_Items);
    TTable& t = TableD_Items;
    TField* sortIndex = OptionalField(t, "SortIndex");
    for (t.First(); !t.Eof(); t.Next()) {
      const int id = t.FieldByName(DiscountsF("ItemID")).AsInteger();
      auto item = TVesmarValueItem::NewWithID(id, t.FieldByName(DiscountsF("Caption")).AsString());
      item->DataType = static_cast<uint8_t>(t.FieldByName(DiscountsF("DataType")).AsInteger());
      item->SetEnabled(t.FieldByName(DiscountsF("Status")).AsInteger() == 0);
      item->SetSortIndex(sortIndex ? SortIndexOrID(*sortIndex, id) : id);
      TVesmarValueItem* added = item.get();
      AllValueItems->AddItem(item.release(), false);
      if (added->GetEnabled()) ValueItems->AddItem(added, false);
    }
  }
  ValueItems->SortBySortIndex();
  return ValueItems->Count();
}

int TDModuleMaster::LoadDiscountList() {
  DiscountList->Clear();
  OpenTable(TableDiscount, QStringLiteral("Discount.db"));
  TCloseGuard close(TableDiscount);
  TTable& t = TableDiscount;
  // Discounts stored before the column existed sort by their ID.
  TField* sortIndex = OptionalField(t, "SortIndex");
  TStringList data;
  for (t.First(); !t.Eof(); t.Next()) {
    const int id = t.FieldByName(DiscountsF("DiscountID")).AsInteger();
    auto discount = TVesmarDiscount::NewWithID(id, t.FieldByName(DiscountsF("Caption")).AsString());
    discount->ShopID = t.FieldByName(DiscountsF("ShopID")).AsInteger();
    discount->SetEnabled(t.FieldByName(DiscountsF("Status")).AsInteger() == 0);
    discount->SetSortIndex(sortIndex ? SortIndexOrID(*sortIndex, id) : id);
    data.SetText(t.FieldByName(DiscountsF("Data")).AsString());
    discount->LoadFromStrings(&data);
    DiscountList->AddItem(discount.release(), false);
  }
  return DiscountList->Count();
}

void TDModuleMaster::LoadDistributionList() {
  InitDistributionList(Environment ? Environment->StaffDistribution.MaxStaffCount : 4);
  OpenTable(TableDistribute_Def, QStringLiteral("Distribute_Def.db"));
  TCloseGuard close(TableDistribute_Def);
  TTable& t = TableDistribute_Def;
  for (TDistribution* d : *DistributionList)
    for (TDistributionRate* r : *d->Rates())
      if (t.FindKey({d->ID(), r->ID()})) r->Rate = t.FieldByName(DiscountsF("Rate")).AsFloat();
}

int TDModuleMaster::SaveDailyItem(TVesmarValueItem* item) {
  // BEGIN IMMEDIATE: a new ID taken here stays free until the row is written.
  TDbTransaction transaction(TableD_Items.Session());
  TDiscountsKeepOldID keepID(item);
  try {
    OpenTable(TableD_Items, QStringLiteral("D_Items.DB"));
    TCloseGuard close(TableD_Items);
    TTable& t = TableD_Items;
    if (item->ID() <= 0) item->SetID(NextIDAfterLast(t, DiscountsF("ItemID")));
    EditOrAppend(t, {item->ID()});
    t.FieldByName(DiscountsF("ItemID")).SetAsInteger(item->ID());
    t.FieldByName(DiscountsF("Status")).SetAsInteger(item->GetEnabled() ? 0 : 1);
    t.FieldByName(DiscountsF("Caption")).SetAsString(item->GetCaption());
    t.FieldByName(DiscountsF("DataType")).SetAsInteger(item->DataType);
    if (!TryPost(t)) return -1;
  } catch (const Exception&) {
    return -1;
  }
  transaction.Commit();
  keepID.Saved();
  return item->ID();
}

int TDModuleMaster::SaveDiscount(TVesmarDiscount* discount) {
  // A stored discount keeps its own shop's row; only a new one goes to the current shop.
  const int shopID = discount->ShopID > 0 ? discount->ShopID : (CurrentShop ? CurrentShop->ID() : 0);
  if (shopID <= 0) return -1;
  TDbTransaction transaction(TableDiscount.Session());
  TDiscountsKeepOldID keepID(discount);
  try {
    if (discount->ID() <= 0) {
      // The last DiscountID of that shop's rows + 1, whatever other shops hold.
      QueryGetID.Close();
      QueryGetID.SetSQLText(
          QStringLiteral("SELECT MAX(DiscountID) AS MAXID FROM \"Discount.db\" WHERE ShopID = :SHOPID"));
      QueryGetID.ParamByName(DiscountsF("SHOPID")).SetAsInteger(shopID);
      QueryGetID.Open();
      TCloseGuard closeQuery(QueryGetID);
      TField& largest = QueryGetID.FieldByName(DiscountsF("MAXID"));
      discount->SetID(QueryGetID.IsEmpty() || largest.IsNull() ? 1 : largest.AsInteger() + 1);
    }
    OpenTable(TableDiscount, QStringLiteral("Discount.db"));
    TCloseGuard close(TableDiscount);
    TTable& t = TableDiscount;
    EditOrAppend(t, {shopID, discount->ID()});
    t.FieldByName(DiscountsF("ShopID")).SetAsInteger(shopID);
    t.FieldByName(DiscountsF("DiscountID")).SetAsInteger(discount->ID());
    t.FieldByName(DiscountsF("Status")).SetAsInteger(discount->GetEnabled() ? 0 : 1);
    t.FieldByName(DiscountsF("Caption")).SetAsString(discount->GetCaption());
    t.FieldByName(DiscountsF("DataType")).SetAsInteger(0);
    TStringList data;
    discount->SaveToStrings(&data);
    t.FieldByName(DiscountsF("Data")).SetAsString(data.Text());
    if (TField* sortIndex = OptionalField(t, "SortIndex")) sortIndex->SetAsInteger(discount->SortIndex());
    if (!TryPost(t)) return -1;
  } catch (const Exception&) {
    return -1;
  }
  transaction.Commit();
  keepID.Saved();
  discount->ShopID = shopID;
  return discount->ID();
}

bool TDModuleMaster::SaveDistributions() {
  // The old rows go and the new ones come in one transaction: any row that fails leaves
  // the stored rates as they were.
  TDbTransaction transaction(TableDistribute_Def.Session());
  try {
    QueryTool.Close();
    QueryTool.SetSQLText(QStringLiteral("DELETE FROM \"Distribute_Def.db\""));
    QueryTool.ExecSQL();
    OpenTable(TableDistribute_Def, QStringLiteral("Distribute_Def.db"));
    TCloseGuard close(TableDistribute_Def);
    TTable& t = TableDistribute_Def;
    for (TDistribution* d : *DistributionList)
      for (TDistributionRate* r : *d->Rates()) {
        t.Append();
        t.FieldByName(DiscountsF("StaffCount")).SetAsInteger(d->ID());
        t.FieldByName(DiscountsF("No")).SetAsInteger(r->ID());
        t.FieldByName(DiscountsF("Rate")).SetAsFloat(r->Rate);
        t.Post();
      }
  } catch (const Exception&) {
    return false;
  }
  transaction.Commit();
  return true;
}
