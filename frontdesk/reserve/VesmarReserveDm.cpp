/*
 * Loads and stores a shop's reservations, and keeps the staff permissions and staff groups that go
 * with them. A reservation is spread over three tables: the header row is read first, its number
 * then selects the menu rows and the visit type rows. Saving runs the same way in one transaction,
 * because the detail rows need the header's final number, and the shared serial is raised after
 * the commit. The query and table components belong to the module and are reused by every call, so
 * a method closes its dataset before use and a closer object closes it again on each way out. Most
 * writing methods turn an exception into a return value and leave the text in LastError.
 */
#include "frontdesk/reserve/VesmarReserveDm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/db/DbSession.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

#include <vector>

namespace {

QString ReserveDmText(const char* text) { return QString::fromUtf8(text); }

// Without a current shop the number is 0, so queries and writes then run with ShopID 0.
int ReserveDmShopID() { return CurrentShop ? CurrentShop->ID() : 0; }

// Closes a dataset when the operation ends, also on failure.
class TReserveDmCloser {
 public:
  explicit TReserveDmCloser(TDataSet& d) : FDataSet(d) {}
  // Runs while an exception may already be on its way, so nothing may leave it: a second exception
  // would end the program. A row still in edit or insert state is cancelled first, so that closing
  // does not meet a half-filled record.
  ~TReserveDmCloser() {
    try {
      if (FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert) FDataSet.Cancel();
      FDataSet.Close();
    } catch (...) {
    }
  }
  // Not copyable, since two closers on one dataset would cancel and close it twice, the first one
  // possibly while it is still being read.
  TReserveDmCloser(const TReserveDmCloser&) = delete;
  TReserveDmCloser& operator=(const TReserveDmCloser&) = delete;

 private:
  // Held by reference: the dataset has to outlive the closer, which holds for the module's
  // components.
  TDataSet& FDataSet;
};

// Gives nullptr alike for a missing column, a NULL, a staff list not loaded and a number the list
// does not know; callers can't tell these apart. The result points into the global staff list and
// must not be freed.
TStaff* ReserveDmStaff(const TField* field) {
  if (!field || field->IsNull()) return nullptr;
  return AllStaffList ? AllStaffList->FindByID(field->AsInteger()) : nullptr;
}

// A column the table lacks is skipped silently. A nullptr record clears the column, so that
// editing an existing row also removes a value stored earlier.
void ReserveDmSetIntOrNull(TDataSet& t, const char* name, const TNumberedObject* record) {
  if (TField* f = t.FindField(ReserveDmText(name))) {
    if (record) f->SetAsInteger(record->ID());
    else f->Clear();
  }
}

}  // namespace

// Creates the components and keeps plain pointers to them; no table is opened here. Only
// QueryReserved has fixed SQL. The other queries get their text at each use, as QueryReserve
// serves two different selections.
TDModuleReserve::TDModuleReserve() {
  QueryReserved = &AddComponent<TQuery>(QStringLiteral("QueryReserved"));
  QueryReserved->SetSQLText(
      ReserveDmText("SELECT * FROM \"Reserved.db\" R\r\nWHERE R.ShopID=:SHOPID\r\nAND R.\"Date\"=:DATE"));
  TableReserved = &AddComponent<TTable>(QStringLiteral("TableReserved"));
  TableReserved->SetTableName(QStringLiteral("Reserved.db"));
  QueryResev_Mn = &AddComponent<TQuery>(QStringLiteral("QueryResev_Mn"));
  TableResev_Mn = &AddComponent<TTable>(QStringLiteral("TableResev_Mn"));
  TableResev_Mn->SetTableName(QStringLiteral("Resev_Mn.db"));
  QueryPermission = &AddComponent<TQuery>(QStringLiteral("QueryPermission"));
  TableResev_V = &AddComponent<TTable>(QStringLiteral("TableResev_V"));
  TableResev_V->SetTableName(QStringLiteral("Resev_V.db"));
  QueryResev_V = &AddComponent<TQuery>(QStringLiteral("QueryResev_V"));
  TableStaff_Rs = &AddComponent<TTable>(QStringLiteral("TableStaff_Rs"));
  TableStaff_Rs->SetTableName(QStringLiteral("Staff_Rs.db"));
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
  TableResev_Gr = &AddComponent<TTable>(QStringLiteral("TableResev_Gr"));
  TableResev_Gr->SetTableName(QStringLiteral("Resev_Gr.db"));
  QueryReserve = &AddComponent<TQuery>(QStringLiteral("QueryReserve"));
}

// Keeps the text for the caller and also writes it to the error log with the operation's name,
// since the next operation may overwrite LastError.
void TDModuleReserve::NoteError(const QString& operation, const std::exception& e) {
  LastError = QString::fromUtf8(e.what());
  AddErrorLogLine(QStringLiteral(" [") + operation + QStringLiteral("] ") + LastError);
}

// To be called after the commit, so that a PC that notices the new serial finds the stored rows. A
// failure here is noted but not passed on: SaveReserve still returns the reservation's number, so
// success is judged by the return value and not by an empty LastError.
void TDModuleReserve::RaiseReserveSerial() {
  if (!SharedLockFile) return;
  try {
    KnownReserveSerial = SharedLockFile->IncReserveSerial();
  } catch (const std::exception& e) {
    // The reservation is stored; the other PCs see it at their next reload.
    NoteError(QStringLiteral("IncReserveSerial"), e);
  }
}

// ---- reading ----

void TDModuleReserve::ReadReserveRow(TDataSet& row, TReserveItem* reserve) {
  // Used for columns that a table may lack: the result is nullptr then, and it has to be checked
  // before use. The columns read through FieldByName are taken as present.
  auto field = [&row](const char* name) { return row.FindField(ReserveDmText(name)); };
  reserve->SetID(row.FieldByName(QStringLiteral("ReservedID")).AsInteger());
  reserve->Status = static_cast<uint8_t>(row.FieldByName(QStringLiteral("Status")).AsInteger());
  reserve->Date = row.FieldByName(QStringLiteral("Date")).AsDateTime();
  reserve->SetTime(row.FieldByName(QStringLiteral("Time")).AsDateTime());
  reserve->AcceptStaff = ReserveDmStaff(field("AcceptStaffID"));
  const int customerID = row.FieldByName(QStringLiteral("CustomerID")).AsInteger();
  TCustomer* customer = reserve->Customer();
  // Below 1 means a customer without a registered number: names, sex and telephone exist only in
  // the reservation row, and the number becomes -1. For a registered customer those columns are
  // ignored and the customer's own record is loaded instead.
  if (customerID < 1) {
    customer->SetID(-1);
    customer->FamilyName = row.FieldByName(QStringLiteral("FamilyName")).AsString();
    customer->FirstName = row.FieldByName(QStringLiteral("FirstName")).AsString();
    customer->KanaFamilyName = row.FieldByName(QStringLiteral("KanaFamilyName")).AsString();
    customer->KanaFirstName = row.FieldByName(QStringLiteral("KanaFirstName")).AsString();
    customer->Sexuality = static_cast<uint8_t>(row.FieldByName(QStringLiteral("Sexuality")).AsInteger());
    customer->Address()->Tel1 = row.FieldByName(QStringLiteral("Tel")).AsString();
  } else {
    // Customer numbers count per shop, so the number alone is not enough. A missing, NULL or zero
    // CustomerShopID means the customer belongs to the current shop.
    int customerShop = ReserveDmShopID();
    if (TField* f = field("CustomerShopID"); f && !f->IsNull() && f->AsInteger() >= 1) customerShop = f->AsInteger();
    auto found = TCustomer::New();
    if (GetDModuleCustomer()->LoadCustomer(customerShop, customerID, found.get())) reserve->AssignCustomer(found.get());
  }
  reserve->Minutes = row.FieldByName(QStringLiteral("Minutes")).AsInteger();
  reserve->AcceptDate = row.FieldByName(QStringLiteral("AcceptDate")).AsDateTime();
  reserve->Memo = row.FieldByName(QStringLiteral("Memo")).AsString();
  // The presence of GroupID stands for the group columns as a whole; without it Group, NamedStaff
  // and Staff stay as they were. StaffID is tested once more by itself: a missing column leaves
  // Staff alone, while a NULL in it sets nullptr.
  if (TField* g = field("GroupID")) {
    reserve->Group = g->IsNull() ? nullptr : ReserveGroups->FindByID(g->AsInteger());
    reserve->NamedStaff = ReserveDmStaff(field("NamedStaffID"));
    if (TField* s = field("StaffID")) reserve->Staff = ReserveDmStaff(s);
  }
  // -1 stands for no source slip; LoadDayReserves tests for a value above 0.
  if (TField* s = field("SourceSlipID")) reserve->SourceSlipID = s->IsNull() ? -1 : s->AsInteger();
}

// Empties the list first and fills it with the current shop's reservations of one day, whatever
// their status. The header rows are all read and the query closed before the menus and visit types
// are fetched with queries of their own.
void TDModuleReserve::LoadDayReserves(TReserveItemList* list, TDateTime date) {
  list->Clear();
  TQuery& q = *QueryReserved;
  TReserveDmCloser closer(q);
  q.Close();
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ReserveDmShopID());
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(date);
  q.Open();
  std::vector<std::unique_ptr<TReserveItem>> read;
  for (; !q.Eof(); q.Next()) {
    auto reserve = TReserveItem::New();
    ReadReserveRow(q, reserve.get());
    read.push_back(std::move(reserve));
  }
  q.Close();
  for (auto& reserve : read) {
    // A reservation that came from an earlier slip gets a memo on its customer, made anew at each
    // load. It exists in memory only; nothing here stores it.
    if (reserve->SourceSlipID > 0) {
      auto memo = TCustomerNextMemo::New();
      memo->SpecialKey = QStringLiteral("NEXTRESERVE");
      memo->SetCaption(QStringLiteral("次回予約で登録"));
      memo->ImageIndex = 56;
      reserve->Customer()->NextMemos()->Add(memo.release());
    }
    LoadReserveMenus(reserve.get());
    LoadReserveVisitTypes(reserve.get());
    // The list takes ownership only when Add returns an index. If it refuses the item, the
    // unique_ptr still holds it and frees it.
    if (list->Add(reserve.get()) >= 0) reserve.release();
  }
}

// Fills the caller's object and returns true; when no row matches it returns false before touching
// the object. The menus and visit types come last because they are looked up by the number that
// ReadReserveRow has just set.
bool TDModuleReserve::LoadReserve(int shopID, int reserveID, TReserveItem* reserve) {
  TQuery& q = *QueryReserve;
  TReserveDmCloser closer(q);
  q.Close();
  q.SetSQLText(ReserveDmText("SELECT R.* FROM \"Reserved.db\" R\r\nWHERE R.ShopID=:SHOPID AND R.ReservedID=:RESERVEID"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(QStringLiteral("RESERVEID")).SetAsInteger(reserveID);
  q.Open();
  if (q.IsEmpty()) return false;
  ReadReserveRow(q, reserve);
  q.Close();
  LoadReserveMenus(reserve);
  LoadReserveVisitTypes(reserve);
  return true;
}

// Finds the customer's first reservation of that day with status 0 in the current shop, the
// earliest time first and the lower number on equal times. A customer without a registered number
// gives false at once, as such rows can't be told apart by CustomerID. On false the reserve object
// is unchanged.
bool TDModuleReserve::LoadOpenReserveOfCustomer(const TCustomer* customer, TDateTime date, TReserveItem* reserve) {
  if (!customer || customer->ID() < 1 || !reserve) return false;
  TQuery& q = *QueryReserve;
  TReserveDmCloser closer(q);
  q.Close();
  q.SetSQLText(ReserveDmText("SELECT R.* FROM \"Reserved.db\" R\r\nWHERE R.ShopID=:SHOPID AND R.\"Date\"=:DATE AND "
                             "R.CustomerID=:CUSTOMERID ORDER BY R.\"Time\", R.ReservedID"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ReserveDmShopID());
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(date);
  q.ParamByName(QStringLiteral("CUSTOMERID")).SetAsInteger(customer->ID());
  q.Open();
  const int customerShop = customer->Shop ? customer->Shop->ID() : ReserveDmShopID();
  for (; !q.Eof(); q.Next()) {
    if (q.FieldByName(QStringLiteral("Status")).AsInteger() != 0) continue;
    // Customer numbers are counted per shop: a row that names the customer's shop must name hers.
    TField* shop = q.FindField(QStringLiteral("CustomerShopID"));
    // Example: the current shop is 1 and the customer is number 15 of shop 2. A row for customer
    // 15 with a NULL CustomerShopID counts as shop 1 and is passed over; a row with 2 there
    // matches.
    const int rowShop = shop && !shop->IsNull() && shop->AsInteger() >= 1 ? shop->AsInteger() : ReserveDmShopID();
    if (rowShop != customerShop) continue;
    ReadReserveRow(q, reserve);
    // The row has been copied into the object, so the query can close before the detail queries
    // run; the return below leaves the loop before it would step the closed query.
    q.Close();
    LoadReserveMenus(reserve);
    LoadReserveVisitTypes(reserve);
    return true;
  }
  return false;
}

// Replaces the menus by the stored ones in the order of No, which SaveReserveMenus writes. A row
// whose TechID is not in the global menu list is left out, so the returned count can be lower than
// the number of rows.
int TDModuleReserve::LoadReserveMenus(TReserveItem* reserve) {
  reserve->Menus()->Clear();
  TQuery& q = *QueryResev_Mn;
  TReserveDmCloser closer(q);
  q.Close();
  q.SetSQLText(ReserveDmText(
      "SELECT * FROM \"Resev_Mn.db\" R WHERE R.ShopID=:SHOPID AND R.ReservedID=:RESERVEDID ORDER BY R.\"No\""));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ReserveDmShopID());
  q.ParamByName(QStringLiteral("RESERVEDID")).SetAsInteger(reserve->ID());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TVesmarMenuItem* menu = AllTechMenuList ? AllTechMenuList->FindByID(q.FieldByName(QStringLiteral("TechID")).AsInteger()) : nullptr;
    if (menu) reserve->Menus()->AddItem(menu, false);
  }
  return reserve->Menus()->Count();
}

// Rows are matched to entries the reservation already has: ClearVisitTypes must leave those
// entries in place, and a stored row only enables and fills one. Rows of a visit type the
// reservation doesn't have are skipped and not counted in the result.
int TDModuleReserve::LoadReserveVisitTypes(TReserveItem* reserve) {
  reserve->ClearVisitTypes();
  TQuery& q = *QueryResev_V;
  TReserveDmCloser closer(q);
  q.Close();
  q.SetSQLText(
      ReserveDmText("SELECT * FROM \"Resev_V.db\" V WHERE V.ShopID=:SHOPID AND V.ReservedID=:RESERVEDID"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ReserveDmShopID());
  q.ParamByName(QStringLiteral("RESERVEDID")).SetAsInteger(reserve->ID());
  q.Open();
  int taken = 0;
  for (; !q.Eof(); q.Next()) {
    TVesmarSlipVisitType* vt = reserve->VisitTypes()->FindByID(q.FieldByName(QStringLiteral("VisitTypeID")).AsInteger());
    if (!vt) continue;
    vt->SetEnabled(true);
    vt->Staff = ReserveDmStaff(q.FindField(QStringLiteral("StaffID")));
    vt->NamedStaff = ReserveDmStaff(q.FindField(QStringLiteral("NamedStaffID")));
    // Nominated has no column of its own here; it follows from whether a nominated staff member
    // was stored and found.
    vt->Nominated = vt->NamedStaff != nullptr;
    vt->Minutes = q.FieldByName(QStringLiteral("Minutes")).AsInteger();
    ++taken;
  }
  // A row whose visit types hold no minutes (the total typed for a shop of several visit
  // types, older rows) keeps its stored total.
  int held = 0;
  for (TVesmarSlipVisitType* vt : *reserve->VisitTypes())
    if (vt->GetEnabled()) held += vt->Minutes;
  // Example: a stored total of 60 with two visit types at 0 and 0 gives held 0, so the total is
  // passed on to them. With 30 and 0, held is 30 and the stored minutes stay as they are. Without
  // any matched row there is nothing to put them into.
  if (taken > 0 && held == 0 && reserve->Minutes > 0) reserve->PutMinutesIntoVisitTypes();
  return taken;
}

// The highest number of that shop plus one: 41 gives 42, and a shop without reservations starts at
// 1. SaveReserve asks within its transaction, just before it appends the row.
int TDModuleReserve::GetNewReserveID(int shopID) {
  const QVariant max = Session()->SelectValue(
      QStringLiteral("SELECT MAX(ReservedID) FROM Reserved WHERE ShopID = ?"), {shopID});
  return (max.isNull() ? 0 : max.toInt()) + 1;
}

// ---- writing ----

void TDModuleReserve::WriteReserveRow(TTable& t, TReserveItem* reserve, int shopID) {
  TCustomer* c = reserve->Customer();
  t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(shopID);
  t.FieldByName(QStringLiteral("ReservedID")).SetAsInteger(reserve->ID());
  t.FieldByName(QStringLiteral("Status")).SetAsInteger(reserve->Status);
  t.FieldByName(QStringLiteral("Date")).SetAsDateTime(reserve->Date);
  t.FieldByName(QStringLiteral("Time")).SetAsDateTime(reserve->Time());
  if (reserve->AcceptStaff) t.FieldByName(QStringLiteral("AcceptStaffID")).SetAsInteger(reserve->AcceptStaff->ID());
  t.FieldByName(QStringLiteral("CustomerID")).SetAsInteger(c->ID());
  t.FieldByName(QStringLiteral("FamilyName")).SetAsString(c->FamilyName);
  t.FieldByName(QStringLiteral("FirstName")).SetAsString(c->FirstName);
  t.FieldByName(QStringLiteral("KanaFamilyName")).SetAsString(c->KanaFamilyName);
  t.FieldByName(QStringLiteral("KanaFirstName")).SetAsString(c->KanaFirstName);
  t.FieldByName(QStringLiteral("Sexuality")).SetAsInteger(c->Sexuality);
  t.FieldByName(QStringLiteral("Tel")).SetAsString(c->Address()->Tel1);
  t.FieldByName(QStringLiteral("Minutes")).SetAsInteger(reserve->Minutes);
  t.FieldByName(QStringLiteral("AcceptDate")).SetAsDateTime(reserve->AcceptDate);
  // Cut to 200 characters, so a longer memo comes back shortened at the next load while the object
  // in memory keeps the full text.
  t.FieldByName(QStringLiteral("Memo")).SetAsString(reserve->Memo.left(200));
  if (t.FindField(QStringLiteral("GroupID"))) {
    ReserveDmSetIntOrNull(t, "GroupID", reserve->Group);
    ReserveDmSetIntOrNull(t, "NamedStaffID", reserve->NamedStaff);
    if (reserve->Staff) ReserveDmSetIntOrNull(t, "StaffID", reserve->Staff);
  }
  // A customer without a shop leaves the column NULL, which the reading side takes as the current
  // shop.
  if (TField* f = t.FindField(QStringLiteral("CustomerShopID"))) {
    if (c->Shop) f->SetAsInteger(c->Shop->ID());
    else f->Clear();
  }
  // Only a registered customer has a key to store. Clearing matters when an edited reservation
  // changes from a registered customer to a typed-in one, as the old key would stay otherwise.
  if (TField* f = t.FindField(QStringLiteral("CustomerKey"))) {
    if (c->ID() > 0) f->SetAsString(c->GetCustomerKey());
    else f->Clear();
  }
  if (TField* f = t.FindField(QStringLiteral("SourceSlipID"))) f->SetAsInteger(reserve->SourceSlipID);
}

// Returns the reservation's number, or -1 on failure. Header, menus, visit types and slip links
// are committed together, so an exception in one of them keeps none of the database changes.
int TDModuleReserve::SaveReserve(TReserveItem* reserve) {
  LastError.clear();
  if (!reserve) return -1;
  const int oldID = reserve->ID();
  const int shopID = ReserveDmShopID();
  try {
    // The customer module makes its work tables when it is made: never inside a
    // transaction whose rollback would take them with it.
    if (Environment && Environment->Reserve.SaveLastSlip) GetDModuleSlip();
    std::shared_ptr<TDbSession> session = Session();
    TDbTransaction transaction(*session);
    TTable& t = *TableReserved;
    {
      TReserveDmCloser closer(t);
      t.Open();
      // A number above 0 is no proof that the row still exists. If it can't be found, for instance
      // after another PC deleted it, the reservation is stored as a new one under a new number.
      if (reserve->ID() > 0 && t.Locate(QStringLiteral("ShopID;ReservedID"), QVariantList{shopID, reserve->ID()})) {
        t.Edit();
      } else {
        reserve->SetID(GetNewReserveID(shopID));
        t.Append();
      }
      WriteReserveRow(t, reserve, shopID);
      t.Post();
    }
    // These steps use the number set above and must follow it. LinkSourceSlips comes last and
    // updates the header row by SQL, which is why the table was posted and closed in its own block
    // before.
    SaveReserveMenus(reserve);
    SaveReserveVisitTypes(reserve);
    LinkSourceSlips(reserve);
    transaction.Commit();
  } catch (const std::exception& e) {
    // The number may have been assigned for a row that was never committed. Restoring the old one
    // lets a later attempt treat a new reservation as new again.
    reserve->SetID(oldID);
    NoteError(QStringLiteral("SaveReserve"), e);
    return -1;
  }
  RaiseReserveSerial();
  return reserve->ID();
}

void TDModuleReserve::DeleteReserveMenus(TReserveItem* reserve) {
  Session()->ExecSql(ReserveDmText("DELETE FROM \"Resev_Mn.db\" WHERE ShopID=:SHOPID AND ReservedID=:RESERVEDID"),
                     {ReserveDmShopID(), reserve->ID()});
}

void TDModuleReserve::DeleteReserveVisitTypes(TReserveItem* reserve) {
  Session()->ExecSql(ReserveDmText("DELETE FROM \"Resev_V.db\" WHERE ShopID=:SHOPID AND ReservedID=:RESERVEDID"),
                     {ReserveDmShopID(), reserve->ID()});
}

// Deletes the stored rows and writes the present list, so removed menus need no tracking; it
// relies on the caller's transaction to keep the old rows if an insert fails. No counts from 0 and
// preserves the order for loading. Category columns are filled only as far as the menu has a
// category.
int TDModuleReserve::SaveReserveMenus(TReserveItem* reserve) {
  DeleteReserveMenus(reserve);
  TTable& t = *TableResev_Mn;
  TReserveDmCloser closer(t);
  t.Open();
  const bool hasAcceptDate = t.FindField(QStringLiteral("AcceptDate")) != nullptr;
  int no = 0;
  for (TVesmarMenuItem* menu : *reserve->Menus()) {
    TVesmarCategory* category = menu->Category();
    t.Append();
    t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(ReserveDmShopID());
    t.FieldByName(QStringLiteral("ReservedID")).SetAsInteger(reserve->ID());
    t.FieldByName(QStringLiteral("No")).SetAsInteger(no);
    t.FieldByName(QStringLiteral("Status")).SetAsInteger(reserve->Status);
    if (category && category->LargeCategory)
      t.FieldByName(QStringLiteral("LargeCategoryID")).SetAsInteger(category->LargeCategory->ID());
    if (category) t.FieldByName(QStringLiteral("CategoryID")).SetAsInteger(category->ID());
    if (category && category->VisitType)
      t.FieldByName(QStringLiteral("VisitTypeID")).SetAsInteger(category->VisitType->ID());
    t.FieldByName(QStringLiteral("TechID")).SetAsInteger(menu->ID());
    t.FieldByName(QStringLiteral("Price")).SetAsCurrency(menu->Price);
    t.FieldByName(QStringLiteral("Minutes")).SetAsInteger(menu->Minutes);
    t.FieldByName(QStringLiteral("Date")).SetAsDateTime(reserve->Date);
    if (hasAcceptDate) t.FieldByName(QStringLiteral("AcceptDate")).SetAsDateTime(reserve->AcceptDate);
    t.Post();
    ++no;
  }
  return no;
}

// Replaces the rows in the same way as the menus, but only enabled visit types get one. A row's
// existence therefore means enabled, which is how LoadReserveVisitTypes reads it.
int TDModuleReserve::SaveReserveVisitTypes(TReserveItem* reserve) {
  DeleteReserveVisitTypes(reserve);
  TTable& t = *TableResev_V;
  TReserveDmCloser closer(t);
  t.Open();
  const bool hasAcceptDate = t.FindField(QStringLiteral("AcceptDate")) != nullptr;
  int posted = 0;
  for (TVesmarSlipVisitType* vt : *reserve->VisitTypes()) {
    if (!vt->GetEnabled()) continue;
    t.Append();
    t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(ReserveDmShopID());
    t.FieldByName(QStringLiteral("ReservedID")).SetAsInteger(reserve->ID());
    t.FieldByName(QStringLiteral("VisitTypeID")).SetAsInteger(vt->ID());
    t.FieldByName(QStringLiteral("Status")).SetAsInteger(reserve->Status);
    t.FieldByName(QStringLiteral("Date")).SetAsDateTime(reserve->Date);
    if (vt->Staff) t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(vt->Staff->ID());
    if (vt->NamedStaff) t.FieldByName(QStringLiteral("NamedStaffID")).SetAsInteger(vt->NamedStaff->ID());
    t.FieldByName(QStringLiteral("Minutes")).SetAsInteger(vt->Minutes);
    if (hasAcceptDate) t.FieldByName(QStringLiteral("AcceptDate")).SetAsDateTime(reserve->AcceptDate);
    t.Post();
    ++posted;
  }
  return posted;
}

// Writes the reservation's date back to the previous slips it was taken from and returns how many
// visit types carried such a link. In these entries Tag holds the slip's shop and Data the slip's
// number; unless both are above 0 the entry has no link. Nothing happens when the SaveLastSlip
// setting is off.
int TDModuleReserve::LinkSourceSlips(TReserveItem* reserve) {
  if (!Environment || !Environment->Reserve.SaveLastSlip) return 0;
  if (reserve->Customer()->IsShopCustomer()) return 0;
  std::shared_ptr<TDbSession> session = Session();
  int updated = 0;
  int keptShop = 0;
  int keptSlip = 0;
  TVesmarSlipVisitTypeList* vts = reserve->VisitTypes();
  // Runs backwards so that the linked entry nearest the start of the list is kept last. Example:
  // entry 0 links slip 120 and entry 2 slip 95. Both get their Slip_V rows updated, but Slip,
  // Slip_R and SourceSlipID use 120.
  for (int i = vts->Count() - 1; i >= 0; --i) {
    TVesmarSlipVisitType* vt = vts->GetItem(i);
    const int slipShop = vt->Tag;
    const int slipID = static_cast<int>(vt->Data);
    if (slipShop <= 0 || slipID <= 0) continue;
    session->ExecSql(ReserveDmText("UPDATE \"Slip_V.db\" SET NextDate=:DATE,ReserveID=:RESERVEID\r\n"
                                   "WHERE ShopID=:SHOPID AND SlipID=:SLIPID"),
                     {reserve->Date, reserve->ID(), slipShop, slipID});
    ++updated;
    keptShop = slipShop;
    keptSlip = slipID;
  }
  if (updated > 0) {
    session->ExecSql(ReserveDmText("UPDATE \"Slip.db\" SET NextDate=:DATE\r\nWHERE ShopID=:SHOPID AND SlipID=:SLIPID"),
                     {reserve->Date, keptShop, keptSlip});
    session->ExecSql(
        ReserveDmText("UPDATE \"Slip_R.db\" SET NextDate=:DATE\r\nWHERE ShopID=:SHOPID AND SlipID=:SLIPID"),
        {reserve->Date, keptShop, keptSlip});
    // The reservation is this shop's, whichever shop the previous slip lies in.
    session->ExecSql(ReserveDmText("UPDATE \"Reserved.db\" SET SourceSlipID=:SLIPID\r\n"
                                   "WHERE ShopID=:SHOPID AND ReservedID=:RESERVEDID"),
                     {keptSlip, ReserveDmShopID(), reserve->ID()});
    // The header row was written before the link was known, so the object is brought in line with
    // the update just made.
    reserve->SourceSlipID = keptSlip;
    AddModifiedDate(*GetDModuleSlip(), keptShop, keptSlip, 0);
  }
  return updated;
}

// The result tells whether a header row was there. Menu and visit type rows are removed in either
// case, which also clears leftovers without a header, but the serial is raised only when a header
// went away.
bool TDModuleReserve::DeleteReserve(TReserveItem* reserve) {
  LastError.clear();
  if (!reserve) return false;
  bool deleted = false;
  try {
    std::shared_ptr<TDbSession> session = Session();
    TDbTransaction transaction(*session);
    deleted = session->ExecSql(ReserveDmText("DELETE FROM \"Reserved.db\" WHERE ShopID=:SHOPID AND ReservedID=:RESERVEDID"),
                               {ReserveDmShopID(), reserve->ID()}) > 0;
    DeleteReserveMenus(reserve);
    DeleteReserveVisitTypes(reserve);
    transaction.Commit();
  } catch (const std::exception& e) {
    NoteError(QStringLiteral("DeleteReserve"), e);
    return false;
  }
  if (deleted) RaiseReserveSerial();
  return deleted;
}

// ---- reservation columns ----

void TDModuleReserve::LoadPermissions(TReservePermissionList* list) {
  list->Clear();
  TQuery& q = *QueryPermission;
  TReserveDmCloser closer(q);
  q.Close();
  q.SetSQLText(ReserveDmText("SELECT * FROM \"Staff_Rs.db\" R WHERE R.MaxCount>0 ORDER BY SortIndex,StaffID"));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TStaff* staff = ReserveDmStaff(q.FindField(QStringLiteral("StaffID")));
    if (!staff || !CurrentShop || !staff->Shop() || staff->Shop()->ID() != CurrentShop->ID()) continue;
    auto p = TReservePermission::New();
    p->SetID(staff->ID());
    p->Staff = staff;
    p->MaxCount = q.FieldByName(QStringLiteral("MaxCount")).AsInteger();
    if (TField* s = q.FindField(QStringLiteral("SortIndex")); s && !s->IsNull()) p->SetSortIndex(s->AsInteger());
    list->Add(p.release());
  }
}

// Keeps one row per staff member: an existing row is edited, otherwise one is appended. Setting
// MaxCount to 0 keeps the row but takes the person out of LoadPermissions. Returns the stored
// count, so 0 is a success and -1 a failure.
int TDModuleReserve::SavePermission(TReservePermission* permission) {
  if (!permission || !permission->Staff) return -1;
  TTable& t = *TableStaff_Rs;
  TReserveDmCloser closer(t);
  try {
    t.Open();
    if (t.Locate(QStringLiteral("StaffID"), permission->Staff->ID())) t.Edit();
    else t.Append();
    t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(permission->Staff->ID());
    t.FieldByName(QStringLiteral("MaxCount")).SetAsInteger(permission->MaxCount);
    t.Post();
  } catch (const std::exception& e) {
    NoteError(QStringLiteral("SavePermission"), e);
    return -1;
  }
  return permission->MaxCount;
}

void TDModuleReserve::SavePermissionOrder(TReservePermissionList* list) {
  TTable& t = *TableStaff_Rs;
  TReserveDmCloser closer(t);
  try {
    std::shared_ptr<TDbSession> session = Session();
    TDbTransaction transaction(*session);
    t.Open();
    // Without the column there is no order to store; leaving here commits nothing, and nothing has
    // been changed yet.
    if (!t.FindField(QStringLiteral("SortIndex"))) return;
    for (int i = 0; i < list->Count(); ++i) {
      TReservePermission* p = list->GetItem(i);
      // Entries without a stored row are passed over but still use up their position: if the
      // second of three has none, the others get 0 and 2. The order stays right, as only the
      // sequence counts.
      if (!p->Staff || !t.Locate(QStringLiteral("StaffID"), p->Staff->ID())) continue;
      t.Edit();
      t.FieldByName(QStringLiteral("SortIndex")).SetAsInteger(i);
      t.Post();
    }
    t.Close();
    transaction.Commit();
  } catch (const std::exception& e) {
    NoteError(QStringLiteral("SavePermissionOrder"), e);
  }
}

// ---- groups ----

int TDModuleReserve::LoadGroups() {
  ReserveGroups->Clear();
  TQuery& q = *QueryTool;
  TReserveDmCloser closer(q);
  q.Close();
  q.SetSQLText(ReserveDmText("SELECT * FROM \"Resev_Gr.db\" G WHERE G.Status IS NULL OR G.Status=0"));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int groupID = q.FieldByName(QStringLiteral("GroupID")).AsInteger();
    TReserveGroup* group = ReserveGroups->FindByID(groupID);
    if (!group) {
      auto made = TReserveGroup::NewWithID(groupID, q.FieldByName(QStringLiteral("Caption")).AsString());
      group = made.get();
      ReserveGroups->Add(made.release());
    }
    if (TStaff* staff = ReserveDmStaff(q.FindField(QStringLiteral("StaffID")))) group->Staffs()->Add(staff);
  }
  return ReserveGroups->Count();
}

// Rewrites a group by deleting its rows and inserting one per member, in one transaction so that a
// failure keeps the old membership. Returns the group's number or -1. ReserveGroups is not changed
// here.
int TDModuleReserve::SaveGroup(TReserveGroup* group) {
  LastError.clear();
  if (!group) return -1;
  const int oldID = group->ID();
  try {
    std::shared_ptr<TDbSession> session = Session();
    TDbTransaction transaction(*session);
    if (group->ID() >= 1)
      session->ExecSql(ReserveDmText("DELETE FROM \"Resev_Gr.db\" WHERE GroupID=:GROUPID"), {group->ID()});
    // A new group gets the highest number in the whole table plus one, whatever the status of the
    // rows, so it can't join the rows of a group that LoadGroups leaves out.
    if (group->ID() < 1) {
      const QVariant max = session->SelectValue(QStringLiteral("SELECT MAX(GroupID) FROM Resev_Gr"));
      group->SetID((max.isNull() ? 0 : max.toInt()) + 1);
    }
    for (TStaff* staff : *group->Staffs())
      session->ExecSql(ReserveDmText("INSERT INTO \"Resev_Gr.db\" (GroupID, StaffID, Caption, Status) "
                                     "VALUES (:GROUPID, :STAFFID, :CAPTION, 0)"),
                       {group->ID(), staff->ID(), group->GetCaption().left(60)});
    transaction.Commit();
  } catch (const std::exception& e) {
    // Takes back a number given to a group that was not stored, so that the next attempt draws a
    // new one.
    group->SetID(oldID);
    NoteError(QStringLiteral("SaveGroup"), e);
    return -1;
  }
  return group->ID();
}

// Removes the stored rows only; the object and ReserveGroups stay as they are. True means the
// statement ran, also when the group had no rows.
bool TDModuleReserve::DeleteGroup(TReserveGroup* group) {
  if (!group) return false;
  try {
    Session()->ExecSql(ReserveDmText("DELETE FROM \"Resev_Gr.db\" WHERE GroupID=:GROUPID"), {group->ID()});
  } catch (const std::exception& e) {
    NoteError(QStringLiteral("DeleteGroup"), e);
    return false;
  }
  return true;
}

TDModuleReserve* GetDModuleReserve() { return GetDataModuleInstance<TDModuleReserve>(); }
