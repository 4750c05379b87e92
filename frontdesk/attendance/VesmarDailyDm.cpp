/*
 * Stores, loads and totals daily report values per staff member and item, and the groups the items
 * are totalled by. The methods share the table and query components of one data module, so each
 * opens what it needs and leaves it closed through TDailyDmCloser. Loaders turn rows into
 * TStaffDailyValue objects, resolving the staff and item IDs against the lists in memory. Savers
 * catch exceptions, put the text in LastError and return false, while loaders let exceptions reach
 * the caller. Dates lose their time part before they go to the database.
 */
#include "frontdesk/attendance/VesmarDailyDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// Scope guard for a shared table or query: the dataset ends closed on each way out of a method,
// including an exception.
class TDailyDmCloser {
 public:
  explicit TDailyDmCloser(TDataSet& d) : FDataSet(d) {}
  ~TDailyDmCloser() {
    try {
      // A Post that failed leaves the row in edit or insert state; it is cancelled first, so
      // closing starts from a dataset with no pending row.
      if (FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert) FDataSet.Cancel();
      // The destructor may run while another exception unwinds, where a second one would end the
      // program; so errors from Cancel and Close are swallowed.
      FDataSet.Close();
    } catch (...) {
    }
  }
  TDailyDmCloser(const TDailyDmCloser&) = delete;
  TDailyDmCloser& operator=(const TDailyDmCloser&) = delete;

 private:
  TDataSet& FDataSet;
};

// Returns nullptr both for an unknown ID and while there is no item list; the loaders skip such
// rows.
TVesmarValueItem* DailyDmFindItem(int id) {
  TVesmarValueItemList* items = DailyValueItems();
  return items ? items->FindByID(id) : nullptr;
}

// Fills the four parameters that the term queries have in common. BETWEEN includes both ends, so
// one shop is asked for by passing its ID twice and one day by passing it twice. The floor drops
// the time: 45000.75 (18:00) becomes 45000, the value under which rows are stored.
void DailyDmSetRange(TQuery& q, int firstShopID, int lastShopID, TDateTime start, TDateTime end) {
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(firstShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(lastShopID);
  q.ParamByName(QStringLiteral("START")).SetAsDate(std::floor(start));
  q.ParamByName(QStringLiteral("END")).SetAsDate(std::floor(end));
}

}  // namespace

// ---- values ----

std::unique_ptr<TStaffDailyValue> TStaffDailyValue::NewValue(TStaff* staff, TVesmarValueItem* item) {
  // The value takes over the item's ID as its own. In a list holding several staff members those
  // IDs repeat, so look values up by staff and item together, not by ID alone.
  auto value = New();
  value->Staff = staff;
  value->Item = item;
  if (item) value->SetID(item->ID());
  return value;
}

// Copies the staff and item pointers, not the objects behind them, so both values refer to the
// same staff member and item. A source of another class passes on only what the base class copies.
void TStaffDailyValue::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TStaffDailyValue*>(source)) {
    Staff = s->Staff;
    Item = s->Item;
    IntegerValue = s->IntegerValue;
    FloatValue = s->FloatValue;
    StringValue = s->StringValue;
    BoolValue = s->BoolValue;
  }
  TNumberedObject::Assign(source);
}

QString TStaffDailyValue::GetValueText() const {
  switch (DataType()) {
    case vtInteger:
      return QString::number(IntegerValue);
    case vtFloat:
      return FloatToStr(FloatValue);
    case vtString:
      return StringValue;
    case vtBoolean:
      return BoolValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
      return QString();
  }
}

// The item's data type decides which part is written; the other parts stay as they were. Only text
// items keep surrounding blanks. For integers "12x" gives 0; for yes/no items " true " gives true,
// "2" gives true and "abc" falls back to 0, so false.
void TStaffDailyValue::SetValueText(const QString& text) {
  switch (DataType()) {
    case vtInteger:
      IntegerValue = StrToIntDef(text.trimmed(), 0);
      break;
    case vtFloat:
      FloatValue = StrToFloat(text.trimmed());
      break;
    case vtString:
      StringValue = text;
      break;
    case vtBoolean: {
      const QString t = text.trimmed();
      if (t.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
        BoolValue = true;
      else if (t.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
        BoolValue = false;
      else
        BoolValue = StrToIntDef(t, 0) != 0;
      break;
    }
    default:
      break;
  }
}

void TStaffDailyValue::Clear() {
  BoolValue = false;
  FloatValue = 0;
  IntegerValue = 0;
  StringValue.clear();
}

// Linear search; the first match wins, and values lacking a staff member or an item are passed
// over.
TStaffDailyValue* TStaffDailyValueList::Find(int staffID, int itemID) const {
  for (TStaffDailyValue* v : *this)
    if (v->Staff && v->Staff->ID() == staffID && v->Item && v->Item->ID() == itemID) return v;
  return nullptr;
}

void TVesmarValueItemGroup::Create() {
  TVesmarValueItem::Create();
  // The false makes the list non-owning: members are items of the shared item list and must
  // outlive the group. HasItem uses FItems unchecked, so Create has to run before the group is
  // used.
  FItems = std::make_unique<TVesmarValueItemList>(false);
}

QString TVesmarValueItemGroup::GetDescription() const {
  return QString::number(ID()) + QLatin1Char(':') + GetCaption();
}

// ---- the data module ----

TDModuleDaily::TDModuleDaily() {
  TableD_Staff_V = &AddComponent<TTable>(QStringLiteral("TableD_Staff_V"));
  TableD_Staff_V->SetTableName(QStringLiteral("D_Staff_V.db"));
  QueryD_Staff_V = &AddComponent<TQuery>(QStringLiteral("QueryD_Staff_V"));
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
  TableD_Item_G = &AddComponent<TTable>(QStringLiteral("TableD_Item_G"));
  TableD_Item_G->SetTableName(QStringLiteral("D_Item_G.db"));
}

// Fills and posts the row that SaveStaffValue has put into edit or insert state. The caller must
// have checked Staff and Item, which are used here unchecked.
bool TDModuleDaily::WriteStaffValueFields(TStaffDailyValue* value, TDateTime date) {
  TTable& t = *TableD_Staff_V;
  if (!t.Active()) return false;
  t.FieldByName(QStringLiteral("Date")).SetAsDateTime(std::floor(date));
  t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(value->Staff->ID());
  t.FieldByName(QStringLiteral("ItemID")).SetAsInteger(value->Item->ID());
  switch (value->DataType()) {
    case vtInteger:
      t.FieldByName(QStringLiteral("Value_Integer")).SetAsInteger(value->IntegerValue);
      break;
    case vtFloat:
      t.FieldByName(QStringLiteral("Value_Float")).SetAsFloat(value->FloatValue);
      break;
    case vtString:
      t.FieldByName(QStringLiteral("Value_String")).SetAsString(value->StringValue);
      break;
    case vtBoolean:
      t.FieldByName(QStringLiteral("Value_Bool")).SetAsBoolean(value->BoolValue);
      break;
    default:
      break;
  }
  // The column is looked up with FindField, so a table without ShopID can still be written. Shop 0
  // stands for no current shop.
  if (TField* shop = t.FindField(QStringLiteral("ShopID"))) shop->SetAsInteger(CurrentShop ? CurrentShop->ID() : 0);
  t.Post();
  return true;
}

// Updates the row of this date, staff member and item, or appends one, which keeps one row per
// key. It opens no transaction itself, so SaveStaffValues can call it inside its own.
bool TDModuleDaily::SaveStaffValue(TStaffDailyValue* value, TDateTime date) {
  LastError.clear();
  if (!value || !value->Staff || !value->Item) return false;
  TTable& t = *TableD_Staff_V;
  // Declared outside the try block, so after a failed Post the error is logged first and the row
  // cancelled and the table closed on return.
  TDailyDmCloser closer(t);
  try {
    t.Open();
    if (t.Locate(QStringLiteral("Date;StaffID;ItemID"),
                 QVariantList{std::floor(date), value->Staff->ID(), value->Item->ID()}))
      t.Edit();
    else
      t.Append();
    return WriteStaffValueFields(value, date);
  } catch (const std::exception& e) {
    LastError = QString::fromUtf8(e.what());
    AddErrorLogLine(QStringLiteral(" [SaveStaffValue] ") + LastError);
    return false;
  }
}

bool TDModuleDaily::SaveStaffValues(const TStaffDailyValueList* values, TDateTime date) {
  LastError.clear();
  try {
    TDbTransaction transaction(Session());
    for (TStaffDailyValue* value : *values) {
      // Skipped here because SaveStaffValue returns false for such a value, which would roll back
      // the whole list.
      if (!value->Staff || !value->Item) continue;
      if (!SaveStaffValue(value, date)) return false;  // rolls back what was written
    }
    transaction.Commit();
  } catch (const std::exception& e) {
    LastError = QString::fromUtf8(e.what());
    AddErrorLogLine(QStringLiteral(" [SaveStaffValues] ") + LastError);
    return false;
  }
  return true;
}

// Reads just the field of the item's data type; the other parts keep their defaults from the new
// value. The dataset must stand on a row with the Value_ columns.
void TDModuleDaily::ReadValue(TDataSet& d, TStaffDailyValue* value) {
  switch (value->DataType()) {
    case vtInteger:
      value->IntegerValue = d.FieldByName(QStringLiteral("Value_Integer")).AsInteger();
      break;
    case vtFloat:
      value->FloatValue = d.FieldByName(QStringLiteral("Value_Float")).AsFloat();
      break;
    case vtString:
      value->StringValue = d.FieldByName(QStringLiteral("Value_String")).AsString();
      break;
    case vtBoolean:
      value->BoolValue = d.FieldByName(QStringLiteral("Value_Bool")).AsBoolean();
      break;
    default:
      break;
  }
}

void TDModuleDaily::LoadDayValues(TStaffDailyValueList* list, TDateTime date) {
  list->Clear();
  TQuery& q = *QueryD_Staff_V;
  TDailyDmCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT * FROM \"D_Staff_V.db\" D WHERE D.\"Date\"=:DATE"));
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(std::floor(date));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    // Staff are looked up in ActiveStaffList here, while the term methods use AllStaffList; a
    // staff member found only in the latter appears in totals but not in a day's list.
    TStaff* staff = ActiveStaffList ? ActiveStaffList->FindByID(q.FieldByName(QStringLiteral("StaffID")).AsInteger())
                                    : nullptr;
    TVesmarValueItem* item = DailyDmFindItem(q.FieldByName(QStringLiteral("ItemID")).AsInteger());
    if (!staff || !item) continue;
    auto value = TStaffDailyValue::NewValue(staff, item);
    ReadValue(q, value.get());
    // The list takes the pointer only now; had ReadValue thrown, the unique_ptr would have freed
    // the value.
    list->AddItem(value.release(), false);
  }
}

void TDModuleDaily::LoadStaffDayValues(TStaff* staff, TStaffDailyValueList* list, TDateTime date) {
  list->Clear();
  if (!staff) return;
  TQuery& q = *QueryD_Staff_V;
  TDailyDmCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT * FROM \"D_Staff_V.db\" D WHERE D.\"Date\"=:DATE AND D.StaffID=:STAFFID"));
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(std::floor(date));
  q.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staff->ID());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TVesmarValueItem* item = DailyDmFindItem(q.FieldByName(QStringLiteral("ItemID")).AsInteger());
    if (!item) continue;
    auto value = TStaffDailyValue::NewValue(staff, item);
    ReadValue(q, value.get());
    list->AddItem(value.release(), false);
  }
}

// Collects the staff members with at least one value in the term. The list receives the very
// objects AllStaffList holds, so it must not own them.
void TDModuleDaily::LoadValueStaffsOfTerm(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                          TStaffList* list) {
  list->Clear();
  TQuery& q = *QueryTool;
  TDailyDmCloser closer(q);
  q.Close();
  q.SetSQLText(
      QStringLiteral("SELECT DISTINCT(D.StaffID) FROM \"D_Staff_V.db\" D WHERE D.ShopID BETWEEN :STARTSHOPID AND "
                     ":ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END"));
  DailyDmSetRange(q, firstShopID, lastShopID, start, end);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TStaff* staff = AllStaffList->FindByID(q.FieldByName(QStringLiteral("StaffID")).AsInteger());
    if (staff && !list->FindByID(staff->ID())) list->AddItem(staff, false);
  }
}

// One value per staff member and item with the term's total: integer values 3 and 4 on two days
// give 7. Text and yes/no items also get an entry, with all parts at their defaults, since neither
// sum applies to them.
void TDModuleDaily::SumStaffValues(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                   TStaffDailyValueList* list) {
  list->Clear();
  TQuery& q = *QueryTool;
  TDailyDmCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral(
      "SELECT D.StaffID,D.ItemID,SUM(Value_Integer) AS Value_Integer,SUM(Value_Float) AS Value_Float\r\n"
      "FROM \"D_Staff_V.db\" D \r\n"
      "WHERE D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END\r\n"
      "GROUP BY D.StaffID,D.ItemID"));
  DailyDmSetRange(q, firstShopID, lastShopID, start, end);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TVesmarValueItem* item = DailyDmFindItem(q.FieldByName(QStringLiteral("ItemID")).AsInteger());
    TStaff* staff = AllStaffList->FindByID(q.FieldByName(QStringLiteral("StaffID")).AsInteger());
    if (!item || !staff) continue;
    auto value = TStaffDailyValue::NewValue(staff, item);
    if (item->DataType == vtInteger) value->IntegerValue = q.FieldByName(QStringLiteral("Value_Integer")).AsInteger();
    if (item->DataType == vtFloat) value->FloatValue = q.FieldByName(QStringLiteral("Value_Float")).AsFloat();
    list->AddItem(value.release(), false);
  }
}

// Adds each item's total to every group that contains it, so an item in two groups counts in both.
// With item sums 10 and 2.5, a group holding both items gets 12.5.
void TDModuleDaily::SumGroupValues(int firstShopID, int lastShopID, TValueLine* line, TDateTime start, TDateTime end) {
  line->Clear();
  TQuery& q = *QueryTool;
  TDailyDmCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral(
      "SELECT D.ItemID,SUM(Value_Integer) AS Value_Integer,SUM(Value_Float) AS Value_Float\r\n"
      "FROM \"D_Staff_V.db\" D \r\n"
      "WHERE D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END\r\n"
      "GROUP BY D.ItemID"));
  DailyDmSetRange(q, firstShopID, lastShopID, start, end);
  q.Open();
  if (!line->Keys) return;
  for (; !q.Eof(); q.Next()) {
    TVesmarValueItem* item = DailyDmFindItem(q.FieldByName(QStringLiteral("ItemID")).AsInteger());
    if (!item || (item->DataType != vtInteger && item->DataType != vtFloat)) continue;
    // Integer sums are read as floating point too, because integer and decimal items are added up
    // in one double.
    const double sum = item->DataType == vtInteger ? q.FieldByName(QStringLiteral("Value_Integer")).AsFloat()
                                                   : q.FieldByName(QStringLiteral("Value_Float")).AsFloat();
    for (int i = 0; i < line->Keys->Count(); ++i) {
      // Keys may hold plain items as well; the cast filters out whatever is not a group.
      auto* group = dynamic_cast<TVesmarValueItemGroup*>(line->Keys->GetItem(i));
      if (!group || !group->HasItem(item->ID())) continue;
      line->SetValue(group, line->GetValue(group) + sum);
    }
  }
}

// Builds groups from one row per member: rows (1,5), (1,6), (2,5) give group 1 with items 5 and 6
// and group 2 with item 5. The caption comes from the first row of a group. A group whose items
// are all unknown is still listed, but empty.
void TDModuleDaily::LoadItemGroups(TVesmarValueItemGroupList* groups) {
  groups->Clear();
  TQuery& q = *QueryTool;
  TDailyDmCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT G.* FROM \"D_Item_G.db\" G"));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int id = q.FieldByName(QStringLiteral("GroupID")).AsInteger();
    TVesmarValueItemGroup* group = groups->FindByID(id);
    if (!group) {
      auto made = TVesmarValueItemGroup::New();
      made->SetID(id);
      made->SetCaption(q.FieldByName(QStringLiteral("Caption")).AsString());
      group = made.get();
      groups->AddItem(made.release(), false);
    }
    if (TVesmarValueItem* item = DailyDmFindItem(q.FieldByName(QStringLiteral("ItemID")).AsInteger()))
      if (!group->HasItem(item->ID())) group->Items()->AddItem(item, false);
  }
}

// Lets exceptions through on purpose of its callers: DeleteItemGroup reports them, and in
// SaveItemGroup they undo the transaction.
void TDModuleDaily::RunDeleteGroup(int groupID) {
  TQuery& q = *QueryTool;
  TDailyDmCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("DELETE FROM \"D_Item_G.db\" G WHERE G.GroupID=:GROUPID"));
  q.ParamByName(QStringLiteral("GROUPID")).SetAsInteger(groupID);
  q.ExecSQL();
}

bool TDModuleDaily::DeleteItemGroup(TVesmarValueItemGroup* group) {
  LastError.clear();
  if (!group) return false;
  try {
    RunDeleteGroup(group->ID());
  } catch (const std::exception& e) {
    LastError = QString::fromUtf8(e.what());
    AddErrorLogLine(QStringLiteral(" [DeleteItemGroup] ") + LastError);
    return false;
  }
  return true;
}

bool TDModuleDaily::SaveItemGroup(TVesmarValueItemGroup* group) {
  LastError.clear();
  if (!group) return false;
  // Kept so that a failed save of a new group gives back its old ID; otherwise a retry would treat
  // the unsaved group as stored.
  const int oldID = group->ID();
  try {
    TDbTransaction transaction(Session());
    if (group->ID() > 0) RunDeleteGroup(group->ID());
    TTable& t = *TableD_Item_G;
    // Declared after the transaction and therefore destroyed before it: on an error the table is
    // closed before the rollback.
    TDailyDmCloser closer(t);
    t.Open();
    if (group->ID() <= 0) {
      // Relies on the rows being in GroupID order, so the last row has the highest ID: after 7
      // comes 8, and an empty table starts with 1.
      t.Last();
      group->SetID(t.RecordCount() == 0 ? 1 : t.FieldByName(QStringLiteral("GroupID")).AsInteger() + 1);
    }
    for (TVesmarValueItem* item : *group->Items()) {
      t.Append();
      t.FieldByName(QStringLiteral("GroupID")).SetAsInteger(group->ID());
      t.FieldByName(QStringLiteral("ItemID")).SetAsInteger(item->ID());
      t.FieldByName(QStringLiteral("Caption")).SetAsString(group->GetCaption());
      t.FieldByName(QStringLiteral("Status")).SetAsInteger(0);
      t.Post();
    }
    t.Close();
    transaction.Commit();
  } catch (const std::exception& e) {
    group->SetID(oldID);
    LastError = QString::fromUtf8(e.what());
    AddErrorLogLine(QStringLiteral(" [SaveItemGroup] ") + LastError);
    return false;
  }
  return true;
}

TDModuleDaily* GetDModuleDaily() { return GetDataModuleInstance<TDModuleDaily>(); }

// Can be null, which DailyDmFindItem and the entry dialog check for.
TVesmarValueItemList* DailyValueItems() { return ValueItems; }
