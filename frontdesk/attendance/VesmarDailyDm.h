#pragma once
// Staff daily values: the value of one daily report item for one staff member on one day
// (TStaffDailyValue; the part of the item's data type holds it), item groups
// (TVesmarValueItemGroup), and their storage, TDModuleDaily:
//   D_Staff_V.db  one row per value, key Date;StaffID;ItemID; only the field of the item's
//                 data type (Value_Integer, Value_Float, Value_String, Value_Bool) is
//                 written, the others keep what the row had; ShopID = the writing shop.
//   D_Item_G.db   one row per group member, key GroupID;ItemID; the group's caption on
//                 every row.
// The daily items are the enabled report items (ValueItems). Loaders empty the list first
// and skip rows of unknown staff members or items.
//
// SaveStaffValues writes a whole list in one transaction: either every value is stored or,
// when one fails, none is and the reason is in LastError (also written to the error log).

#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/model/VesmarValueItems.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

#include <QString>

class TStaffDailyValue : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TStaffDailyValue)
 public:
  static std::unique_ptr<TStaffDailyValue> NewValue(TStaff* staff, TVesmarValueItem* item);
  void Assign(const TNumberedObject* source) override;

  int DataType() const { return Item ? static_cast<int>(Item->DataType) : static_cast<int>(vtInteger); }
  // Integer as a plain number, decimal as a float text, text as it is, yes/no "TRUE"/"FALSE".
  QString GetValueText() const;
  // Integer items read the text as an integer (0 when it is not one); decimal items convert
  // it (raises EConvertError for a text that is not a number, the value stays); text items
  // keep it; yes/no items read "TRUE"/"FALSE" in any case, else true for any integer but 0
  // (so the text GetValueText writes reads back).
  void SetValueText(const QString& text);
  // Every part of the value back to false, 0, 0 and empty.
  void Clear();

  TStaff* Staff = nullptr;          // not owned
  TVesmarValueItem* Item = nullptr;  // not owned
  int IntegerValue = 0;
  double FloatValue = 0;
  QString StringValue;
  bool BoolValue = false;
};

class TStaffDailyValueList : public TTypedNumberedList<TStaffDailyValue> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  TStaffDailyValue* Find(int staffID, int itemID) const;
  // The first value of the staff member's ID and the item's (or group's) ID; nullptr for none.
  TStaffDailyValue* FindByStaffAndItem(const TStaff* staff, const TVesmarValueItem* item) const {
    return staff && item ? Find(staff->ID(), item->ID()) : nullptr;
  }
};

// A total group is itself an item (of data type 0), so a group total is a TStaffDailyValue
// whose Item is the group.
class TVesmarValueItemGroup : public TVesmarValueItem {
  VESMAR_NUMBERED_CLASS(TVesmarValueItemGroup)
 public:
  void Create() override;
  QString GetDescription() const override;  // "ID:caption"
  bool HasItem(int itemID) const { return FItems->FindByID(itemID) != nullptr; }
  // A member of the item's ID; false for none.
  bool Contains(const TVesmarValueItem* item) const { return item && HasItem(item->ID()); }
  TVesmarValueItemList* Items() const { return FItems.get(); }  // not owning

 private:
  std::unique_ptr<TVesmarValueItemList> FItems;
};

class TVesmarValueItemGroupList : public TTypedNumberedList<TVesmarValueItemGroup> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

class TDModuleDaily : public TDModuleCustom {
 public:
  TDModuleDaily();

  bool SaveStaffValue(TStaffDailyValue* value, TDateTime date);
  // Every value of the list in one transaction; false (nothing written) when one fails.
  bool SaveStaffValues(const TStaffDailyValueList* values, TDateTime date);
  void LoadDayValues(TStaffDailyValueList* list, TDateTime date);
  void LoadStaffDayValues(TStaff* staff, TStaffDailyValueList* list, TDateTime date);
  void LoadValueStaffsOfTerm(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TStaffList* list);
  void SumStaffValues(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TStaffDailyValueList* list);
  // The line is keyed by item groups (its Keys); each group's element gets the sums of its
  // integer and decimal items; text and yes/no items add nothing.
  void SumGroupValues(int firstShopID, int lastShopID, TValueLine* line, TDateTime start, TDateTime end);
  void LoadItemGroups(TVesmarValueItemGroupList* groups);
  // A group without an ID gets the last stored group ID + 1; its rows are replaced in one
  // transaction. False (nothing changed) when the write failed.
  bool SaveItemGroup(TVesmarValueItemGroup* group);
  bool DeleteItemGroup(TVesmarValueItemGroup* group);

  QString LastError;
  TTable* TableD_Staff_V = nullptr;
  TQuery* QueryD_Staff_V = nullptr;
  TQuery* QueryTool = nullptr;
  TTable* TableD_Item_G = nullptr;

 private:
  bool WriteStaffValueFields(TStaffDailyValue* value, TDateTime date);
  void ReadValue(TDataSet& d, TStaffDailyValue* value);
  void RunDeleteGroup(int groupID);
};

TDModuleDaily* GetDModuleDaily();
// The daily report items (the enabled items of D_Items.db).
TVesmarValueItemList* DailyValueItems();
