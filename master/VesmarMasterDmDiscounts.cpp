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
