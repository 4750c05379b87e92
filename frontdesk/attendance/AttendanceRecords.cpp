/*
 * Reads and writes time cards and shop days directly on D_Staff.db and D_Shop.db. Each method
 * opens its dataset, finds rows by whole date, shop ID and staff ID, and leaves the closing to a
 * guard object. Reads fill gaps where no row is stored: shop defaults for a day, the staff plan or
 * a card that is not Enabled for a person. QueryTool is shared by the list reads, so one such read
 * must end before another begins.
 */
#include "frontdesk/attendance/AttendanceRecords.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/staffplan/VesmarScheduleDm.h"

#include <cmath>

namespace {

// Closes a dataset when the operation ends, also on failure.
class TAttendanceRecordsCloser {
 public:
  explicit TAttendanceRecordsCloser(TDataSet& d) : FDataSet(d) {}
  // A row still being edited is cancelled before the close, which drops a half-filled record after
  // an error. Exceptions stop here because a destructor that throws while another error unwinds
  // would end the program.
  ~TAttendanceRecordsCloser() {
    try {
      if (FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert) FDataSet.Cancel();
      FDataSet.Close();
    } catch (...) {
    }
  }
  TAttendanceRecordsCloser(const TAttendanceRecordsCloser&) = delete;
  TAttendanceRecordsCloser& operator=(const TAttendanceRecordsCloser&) = delete;

 private:
  TDataSet& FDataSet;
};

TAttendanceRecords* AttendanceRecordsInstalled = nullptr;

// No shop is stored and looked up as shop ID 0.
int AttendanceRecordsShopID(const TShop* shop) { return shop ? shop->ID() : 0; }

}  // namespace

TAttendanceRecords::TAttendanceRecords() {
  TableD_Shop = &AddComponent<TTable>(QStringLiteral("TableD_Shop"));
  TableD_Shop->SetTableName(QStringLiteral("D_Shop.db"));
  TableD_Staff = &AddComponent<TTable>(QStringLiteral("TableD_Staff"));
  TableD_Staff->SetTableName(QStringLiteral("D_Staff.db"));
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
}

void TAttendanceRecords::ReadShopDayFields(TDataSet& d, TShopDailyData* day) {
  day->SetEnabled(d.FieldByName(QStringLiteral("Enabled")).AsBoolean());
  day->SetClosed(d.FieldByName(QStringLiteral("IsHoliday")).AsBoolean());
  day->OpenTime = d.FieldByName(QStringLiteral("OpenTime")).AsDateTime();
  day->CloseTime = d.FieldByName(QStringLiteral("CloseTime")).AsDateTime();
  // A missing or NULL SalesWeight leaves the value the day already has.
  if (TField* w = d.FindField(QStringLiteral("SalesWeight")); w && !w->IsNull()) day->SalesWeight = w->AsFloat();
}

bool TAttendanceRecords::LoadShopDay(TShopDailyData* day) {
  TTable& t = *TableD_Shop;
  TAttendanceRecordsCloser closer(t);
  t.Open();
  if (t.Locate(QStringLiteral("Date;ShopID"), QVariantList{std::floor(day->Date), AttendanceRecordsShopID(day->Shop)})) {
    ReadShopDayFields(t, day);
    return true;
  }
  day->Recalculate();
  return false;
}

// Each day opens and closes the table anew through LoadShopDay, so a replacement of that method
// also takes effect here.
void TAttendanceRecords::LoadShopDays(TShopDailyDataList* days) {
  for (TShopDailyData* day : *days) LoadShopDay(day);
}

void TAttendanceRecords::ReadCardFields(TDataSet& d, TTimeCard* card) {
  card->SetInTime(d.FieldByName(QStringLiteral("InTime")).AsDateTime());
  card->SetOutTime(d.FieldByName(QStringLiteral("OutTime")).AsDateTime());
  card->SetShift(d.FieldByName(QStringLiteral("Shift")).AsInteger());
  card->Attendance = static_cast<uint8_t>(d.FieldByName(QStringLiteral("Attendance")).AsInteger());
  card->Memo = d.FieldByName(QStringLiteral("Memo")).AsString();
  if (TField* b = d.FindField(QStringLiteral("BlunkMinutes")); b && !b->IsNull()) card->BlunkMinutes = b->AsInteger();
  // Comes last because the times, shift and attendance have to be on the card first.
  card->UpdateEnabled();
}

// One query fetches the date's rows of every shop, and each staff member is then located in it. A
// stored row gives a card whatever shop the person belongs to; without one, members of the shop
// get a card with the planned shift and memo but no times, and others get none. With 5 members, 3
// of them stored, and 1 stored helper the list has 6 cards and the result is 4.
int TAttendanceRecords::LoadDayTimeCards(TShop* shop, TTimeCardList* list, TDateTime date) {
  list->Clear();
  if (!shop) shop = CurrentShop;
  date = std::floor(date);
  TQuery& q = *QueryTool;
  TAttendanceRecordsCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT *\r\nFROM \"D_Staff.db\" D\r\nWHERE D.\"Date\"=:DATE"));
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(date);
  q.Open();
  int found = 0;
  const int shopID = AttendanceRecordsShopID(shop);
  const TStaffList* shopStaff = shop ? shop->StaffList() : nullptr;
  for (TStaff* staff : *AllStaffList) {
    auto card = TTimeCard::NewCard(staff, date);
    card->Shop = shop;
    if (q.Locate(QStringLiteral("Date;ShopID;StaffID"), QVariantList{date, shopID, staff->ID()})) {
      ReadCardFields(q, card.get());
      list->AddItem(card.release(), false);
      ++found;
      continue;
    }
    const bool ofShop = (shop && staff->Shop() == shop) || (shopStaff && shopStaff->FindByID(staff->ID()));
    // The card made above is freed here, as the unique_ptr still owns it.
    if (!ofShop) continue;
    auto plan = TStaffSchedule::NewSchedule(staff, date);
    plan->Shop = shop;
    if (GetDModuleSchedule()->LoadSchedule(plan.get())) {
      card->SetShift(plan->Shift());
      card->Memo = plan->Memo;
    }
    list->AddItem(card.release(), false);
  }
  return found;
}

// Finds the row by its key and edits it, or appends a new one, so saving a card twice does not add
// a second row. False with an empty LastError means that there was no card or no staff member on
// it.
bool TAttendanceRecords::SaveTimeCard(TTimeCard* card) {
  LastError.clear();
  if (!card || !card->Staff) return false;
  TTable& t = *TableD_Staff;
  // Declared outside the try block, so it still exists in the catch handler and cancels the open
  // edit when the function returns.
  TAttendanceRecordsCloser closer(t);
  try {
    t.Open();
    const int shopID = AttendanceRecordsShopID(card->Shop);
    const TDateTime date = std::floor(card->Date);
    if (t.Locate(QStringLiteral("Date;ShopID;StaffID"), QVariantList{date, shopID, card->Staff->ID()}))
      t.Edit();
    else
      t.Append();
    t.FieldByName(QStringLiteral("Date")).SetAsDateTime(date);
    t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(shopID);
    t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(card->Staff->ID());
    t.FieldByName(QStringLiteral("Status")).SetAsInteger(0);
    t.FieldByName(QStringLiteral("Shift")).SetAsInteger(card->Shift());
    t.FieldByName(QStringLiteral("Attendance")).SetAsInteger(card->Attendance);
    t.FieldByName(QStringLiteral("InTime")).SetAsDateTime(card->InTime());
    t.FieldByName(QStringLiteral("OutTime")).SetAsDateTime(card->OutTime());
    // The memo is cut to its first 100 characters.
    t.FieldByName(QStringLiteral("Memo")).SetAsString(card->Memo.left(100));
    // The table may lack the WorkTime field; IsNextDay and IsLocked are then left alone too.
    if (TField* w = t.FindField(QStringLiteral("WorkTime"))) {
      const TDateTime worked = card->GetWorkTime();
      if (card->HasCameIn() && worked > 0)
        w->SetAsDateTime(worked);
      else
        w->Clear();
      if (TField* f = t.FindField(QStringLiteral("IsNextDay"))) f->SetAsBoolean(false);
      if (TField* f = t.FindField(QStringLiteral("IsLocked"))) f->SetAsBoolean(false);
    }
    // The working minutes depend on the shop's opening hours, so the shop day is needed even
    // though only the card is saved. The break fields are written within this block and are
    // skipped together with WorkMinutes when the table lacks that field.
    if (TField* m = t.FindField(QStringLiteral("WorkMinutes"))) {
      auto day = TShopDailyData::NewForShop(card->Shop, date);
      day->Shop = card->Shop;
      {
        // The shop day is read on its own cursor while the card's row is being edited.
        TTable dayTable;
        dayTable.SetDatabaseName(DataFolder);
        dayTable.SetTableName(QStringLiteral("D_Shop.db"));
        // Closes the shop table at the end of the inner block, before the minutes are worked out
        // and the card's row is posted.
        TAttendanceRecordsCloser dayCloser(dayTable);
        dayTable.Open();
        if (dayTable.Locate(QStringLiteral("Date;ShopID"), QVariantList{date, shopID}))
          ReadShopDayFields(dayTable, day.get());
        else
          day->Recalculate();
      }
      const int minutes = card->GetWorkMinutesForDay(day.get());
      // Zero or negative minutes are stored as NULL rather than as a number.
      if (minutes > 0)
        m->SetAsInteger(minutes);
      else
        m->Clear();
      TField* b = t.FindField(QStringLiteral("BlunkMinutes"));
      TField* hb = t.FindField(QStringLiteral("HasBlunk"));
      if (card->BlunkMinutes > 0) {
        if (b) b->SetAsInteger(card->BlunkMinutes);
        if (hb) hb->SetAsBoolean(true);
      } else {
        if (b) b->Clear();
        if (hb) hb->SetAsBoolean(false);
      }
    }
    t.Post();
  } catch (const std::exception& e) {
    LastError = QString::fromUtf8(e.what());
    AddErrorLogLine(QStringLiteral(" [SaveTimeCard] ") + LastError);
    return false;
  }
  return true;
}

// Runs through the dates one by one and locates each in a single query result, so days without a
// row get a card as well. Without a shop the query covers the rows of every shop, and there is
// still one card per date.
void TAttendanceRecords::LoadStaffTimeCards(TShop* shop, TStaff* staff, TDateTime start, TDateTime end,
                                            TTimeCardList* list, bool markClosed) {
  list->Clear();
  start = std::floor(start);
  end = std::floor(end);
  std::unique_ptr<TShopDailyDataList> days;
  if (markClosed) {
    days = std::make_unique<TShopDailyDataList>(true);
    days->SetShop(shop);
    // An end before the start is treated as a single day, in line with the do-while loop below,
    // which makes the start's card before it tests the end.
    days->Build(start, end < start ? start : end);
    LoadShopDays(days.get());
  }
  TQuery& q = *QueryTool;
  TAttendanceRecordsCloser closer(q);
  q.Close();
  QString sql = QStringLiteral(
      "SELECT D.* FROM \"D_Staff.db\" D WHERE D.\"Date\" BETWEEN :START AND :END AND D.\"StaffID\"=:STAFFID");
  if (shop) sql += QStringLiteral(" AND D.\"ShopID\"=:SHOPID");
  q.SetSQLText(sql);
  q.ParamByName(QStringLiteral("START")).SetAsDate(start);
  q.ParamByName(QStringLiteral("END")).SetAsDate(end);
  q.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staff ? staff->ID() : 0);
  if (shop) q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shop->ID());
  q.Open();
  TDateTime d = start;
  do {
    auto card = TTimeCard::NewCard(staff, d);
    card->SetEnabled(false);
    card->Shop = shop;
    if (q.Locate(QStringLiteral("Date"), QVariant(d))) {
      ReadCardFields(q, card.get());
      // Set after ReadCardFields so that a stored row counts as Enabled whatever UpdateEnabled
      // decided.
      card->SetEnabled(true);
    } else if (days) {
      if (TShopDailyData* day = days->FindByDate(d); day && day->Closed) {
        card->SetShift(2);
        card->Attendance = 3;
      }
    }
    list->AddItem(card.release(), false);
    d += 1;
  } while (d <= end);
}

// The query gives one row per card, so a person with 20 cards comes up 20 times and is added once.
// IDs that AllStaffList does not know are passed over.
void TAttendanceRecords::LoadStaffsOfTerm(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                          TStaffList* list) {
  list->Clear();
  TQuery& q = *QueryTool;
  TAttendanceRecordsCloser closer(q);
  q.Close();
  q.SetSQLText(
      QStringLiteral("SELECT StaffID FROM \"D_Staff.db\" D WHERE D.\"Date\" BETWEEN :START AND :END AND \r\n"
                     "D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID"));
  q.ParamByName(QStringLiteral("START")).SetAsDate(std::floor(start));
  q.ParamByName(QStringLiteral("END")).SetAsDate(std::floor(end));
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(firstShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(lastShopID);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TStaff* staff = AllStaffList->FindByID(q.FieldByName(QStringLiteral("StaffID")).AsInteger());
    if (staff && !list->FindByID(staff->ID())) list->AddItem(staff, false);
  }
}

TAttendanceRecords* GetAttendanceRecords() {
  return AttendanceRecordsInstalled ? AttendanceRecordsInstalled : GetDataModuleInstance<TAttendanceRecords>();
}

// The pointer is kept as it is, so the caller has to install nullptr before destroying the object.
void SetAttendanceRecords(TAttendanceRecords* records) { AttendanceRecordsInstalled = records; }
