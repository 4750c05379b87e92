/*
 * Moves day records between the database and the model: shop days with their staff counts per
 * visit type, staff time cards, and figures summed from slips. The datasets are shared members, so
 * a method must not call another that uses the dataset it has open. Saving a shop day runs through
 * most of the code: the day row, its staff counts, then the day's time cards, whose minutes are
 * worked out from the row just posted, all in one transaction. PostStaffCounts and PostTimeCard
 * leave the transaction to their caller; the Save methods turn exceptions into a log line and
 * false.
 */
#include "frontdesk/today/VesmarTodayDm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/ValueTables.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/staffplan/VesmarScheduleDm.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarAnalyzes.h"

#include <cmath>
#include <exception>

namespace {

// Closes a dataset when the operation ends, also on failure; a pending edit is cancelled.
class TTodayDmCloser {
 public:
  explicit TTodayDmCloser(TDataSet& d) : FDataSet(d) {}
  // Also runs while an exception unwinds the caller; a second one leaving the destructor would end
  // the program, so failures of Cancel and Close are swallowed.
  ~TTodayDmCloser() {
    try {
      if (FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert) FDataSet.Cancel();
      FDataSet.Close();
    } catch (...) {
    }
  }
  TTodayDmCloser(const TTodayDmCloser&) = delete;
  TTodayDmCloser& operator=(const TTodayDmCloser&) = delete;

 private:
  TDataSet& FDataSet;
};

QString TodayDmF(const char* name) { return QString::fromLatin1(name); }

int TodayDmShopID(const TShop* shop) { return shop ? shop->ID() : 0; }

// Dates are looked up as whole days: 45000.75 (18:00) must become 45000 before it goes into a key
// or parameter, or Locate would search for a different value.
TDateTime TodayDmDay(TDateTime value) { return std::floor(value); }

void TodayDmLogFailure(const char* operation, const std::exception& error) {
  AddErrorLogLine(QStringLiteral(" [") + QString::fromLatin1(operation) + QStringLiteral("] ") +
                  QString::fromUtf8(error.what()));
}

// A field that may be missing from older tables.
void TodayDmSetOrClear(TDataSet& d, const char* name, bool set, const std::function<void(TField&)>& write) {
  if (TField* f = d.FindField(TodayDmF(name))) {
    if (set)
      write(*f);
    else
      f->Clear();
  }
}

// An integer of a result column; an empty value counts 0.
int TodayDmInt(TDataSet& d, const char* name) {
  TField& f = d.FieldByName(TodayDmF(name));
  return f.IsNull() ? 0 : f.AsInteger();
}

Currency TodayDmMoney(TDataSet& d, const char* name) {
  TField& f = d.FieldByName(TodayDmF(name));
  return f.IsNull() ? Currency() : f.AsCurrency();
}

}  // namespace

// Shop days and visit counts have two table components each on the same file. GetWorkMinutes reads
// through the second ones, so it neither moves nor closes a first one that a caller has open.
TDModuleToday::TDModuleToday() {
  TableD_Shop = &AddComponent<TTable>(QStringLiteral("TableD_Shop"));
  TableD_Shop->SetTableName(QStringLiteral("D_Shop.db"));
  TableD_Staff = &AddComponent<TTable>(QStringLiteral("TableD_Staff"));
  TableD_Staff->SetTableName(QStringLiteral("D_Staff.db"));
  QueryD_Staff = &AddComponent<TQuery>(QStringLiteral("QueryD_Staff"));
  QueryD_Staff->SetSQLText(QStringLiteral("SELECT *\r\nFROM \"D_Staff.db\" D\r\nWHERE D.\"Date\"=:DATE"));
  QueryShopResult = &AddComponent<TQuery>(QStringLiteral("QueryShopResult"));
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
  TableD_Shop2 = &AddComponent<TTable>(QStringLiteral("TableD_Shop2"));
  TableD_Shop2->SetTableName(QStringLiteral("D_Shop.db"));
  TableD_Visit = &AddComponent<TTable>(QStringLiteral("TableD_Visit"));
  TableD_Visit->SetTableName(QStringLiteral("D_Visit.db"));
  TableD_Visit2 = &AddComponent<TTable>(QStringLiteral("TableD_Visit2"));
  TableD_Visit2->SetTableName(QStringLiteral("D_Visit.db"));
}

// ---- shop days ----------------------------------------------------------------------------

void TDModuleToday::ReadShopDayRow(TDataSet& row, TShopDailyData* day) {
  // Columns fetched with FindField may be absent; then, and for DayType and SalesWeight also when
  // empty, the day keeps the value it had before the call. WeatherID is different: an empty ID, or
  // no WeatherList, resets Weather to null.
  day->SetEnabled(row.FieldByName(TodayDmF("Enabled")).AsBoolean());
  if (TField* f = row.FindField(TodayDmF("IsHoliday"))) day->SetClosed(f->AsBoolean());
  day->OpenTime = row.FieldByName(TodayDmF("OpenTime")).AsDateTime();
  day->CloseTime = row.FieldByName(TodayDmF("CloseTime")).AsDateTime();
  TField& weather = row.FieldByName(TodayDmF("WeatherID"));
  day->Weather = !weather.IsNull() && WeatherList ? WeatherList->FindByID(weather.AsInteger()) : nullptr;
  if (TField* f = row.FindField(TodayDmF("DayType")); f && !f->IsNull()) day->DayType = static_cast<uint8_t>(f->AsInteger());
  if (TField* f = row.FindField(TodayDmF("SalesWeight")); f && !f->IsNull()) day->SalesWeight = f->AsFloat();
}

// Fills the day from its stored row, or calls Recalculate when there is none; the result tells
// which. The staff counts are read in both cases, after the inner block has closed the shop table.
bool TDModuleToday::LoadShopDay(TShopDailyData* day, bool UseSecond) {
  TTable& t = UseSecond ? *TableD_Shop2 : *TableD_Shop;
  bool found = false;
  {
    TTodayDmCloser closer(t);
    t.Open();
    found = t.Locate(TodayDmF("Date;ShopID"), QVariantList{TodayDmDay(day->Date), TodayDmShopID(day->Shop)});
    if (found)
      ReadShopDayRow(t, day);
    else
      day->Recalculate();
  }
  LoadStaffCounts(day, UseSecond);
  return found;
}

void TDModuleToday::LoadShopDays(TShopDailyDataList* days, bool withStaffCounts) {
  // A day is one shop's day: without a shop the current shop's rows are read.
  TShop* shop = days->Shop ? days->Shop : CurrentShop;
  TQuery& q = *QueryTool;
  {
    TTodayDmCloser closer(q);
    q.Close();
    q.SetSQLText(QStringLiteral("SELECT D.* FROM \"D_Shop.db\" D\r\nWHERE D.ShopID=:SHOPID AND D.\"Date\" BETWEEN :START AND :END"));
    q.ParamByName(TodayDmF("SHOPID")).SetAsInteger(TodayDmShopID(shop));
    q.ParamByName(TodayDmF("START")).SetAsDate(TodayDmDay(days->FromDate));
    q.ParamByName(TodayDmF("END")).SetAsDate(TodayDmDay(days->ToDate));
    q.Open();
    // One query fetches the whole range and each day picks its row from it. FromDate and ToDate
    // bound the query while the loop runs over the items, so an item outside the bounds is treated
    // as a day without a row.
    for (TShopDailyData* day : *days) {
      if (q.Locate(TodayDmF("Date"), QVariant(TodayDmDay(day->Date))))
        ReadShopDayRow(q, day);
      else
        day->Recalculate(shop);
    }
  }
  if (withStaffCounts)
    for (TShopDailyData* day : *days) LoadStaffCounts(day, false);
}

void TDModuleToday::LoadStaffCounts(TShopDailyData* day, bool UseSecond) {
  TValueLine* line = day->StaffCounts();
  if (!line || !line->Keys) return;
  TTable& t = UseSecond ? *TableD_Visit2 : *TableD_Visit;
  TTodayDmCloser closer(t);
  t.Open();
  for (TNumberedObject* visitType : *line->Keys) {
    if (t.Locate(TodayDmF("ShopID;Date;VisitTypeID"),
                 QVariantList{TodayDmShopID(day->Shop), TodayDmDay(day->Date), visitType->ID()}))
      line->SetValue(visitType, t.FieldByName(TodayDmF("Count_Staff")).AsFloat());
  }
}

bool TDModuleToday::SaveShopDay(TShopDailyData* day, bool UseSecond) {
  TTable& t = UseSecond ? *TableD_Shop2 : *TableD_Shop;
  try {
    // Covers the day row, the staff counts and the time cards. Commit stands after the last card,
    // so a false result from any of them, or an exception, leaves before it.
    TDbTransaction transaction(Session());
    {
      TTodayDmCloser closer(t);
      t.Open();
      const QVariantList key{TodayDmDay(day->Date), TodayDmShopID(day->Shop)};
      if (t.Locate(TodayDmF("Date;ShopID"), key))
        t.Edit();
      else
        t.Append();
      t.FieldByName(TodayDmF("Date")).SetAsDateTime(TodayDmDay(day->Date));
      t.FieldByName(TodayDmF("ShopID")).SetAsInteger(TodayDmShopID(day->Shop));
      t.FieldByName(TodayDmF("Enabled")).SetAsBoolean(day->GetEnabled());
      const bool closed = day->Closed;
      TodayDmSetOrClear(t, "IsHoliday", true, [closed](TField& f) { f.SetAsBoolean(closed); });
      if (closed) {
        t.FieldByName(TodayDmF("OpenTime")).Clear();
        t.FieldByName(TodayDmF("CloseTime")).Clear();
      } else {
        t.FieldByName(TodayDmF("OpenTime")).SetAsDateTime(TimeOf(day->OpenTime));
        t.FieldByName(TodayDmF("CloseTime")).SetAsDateTime(TimeOf(day->CloseTime));
      }
      if (const int minutes = day->GetOpenMinutes(); minutes > 0)
        TodayDmSetOrClear(t, "WorkMinutes", true, [minutes](TField& f) { f.SetAsInteger(minutes); });
      if (day->Weather)
        t.FieldByName(TodayDmF("WeatherID")).SetAsInteger(day->Weather->ID());
      else
        t.FieldByName(TodayDmF("WeatherID")).Clear();
      if (TField* weekday = t.FindField(TodayDmF("DayOfWeek"))) {
        weekday->SetAsInteger(::DayOfWeek(day->Date));
        if (TField* dayType = t.FindField(TodayDmF("DayType"))) dayType->SetAsInteger(day->DayType);
      }
      const double weight = day->SalesWeight;
      TodayDmSetOrClear(t, "SalesWeight", true, [weight](TField& f) { f.SetAsFloat(weight); });
      // The day row is still in edit here. On false the return runs the closer, which cancels the
      // edit, so the row is not posted without its counts.
      if (!PostStaffCounts(day, UseSecond)) return false;
      t.Post();
    }
    // Each card's worked minutes follow the new opening times.
    TTimeCardList cards;
    // Must come after the block above: each PostTimeCard reads the day back through
    // GetWorkMinutes, and only the posted row gives it the new opening hours.
    LoadDayTimeCards(day->Shop, &cards, day->Date);
    for (TTimeCard* card : cards)
      if (!PostTimeCard(card)) return false;
    transaction.Commit();
  } catch (const std::exception& error) {
    TodayDmLogFailure("SaveShopDay", error);
    return false;
  }
  return true;
}

// Writes one row per visit type and keeps going when one fails: the error is logged, the pending
// edit cancelled so that the next type can be searched, and the result is false at the end. The
// caller must then leave without Commit, since the other rows may have been posted.
bool TDModuleToday::PostStaffCounts(TShopDailyData* day, bool UseSecond) {
  TValueLine* line = day->StaffCounts();
  if (!line || !line->Keys) return true;
  TTable& t = UseSecond ? *TableD_Visit2 : *TableD_Visit;
  TTodayDmCloser closer(t);
  bool result = true;
  t.Open();
  for (TNumberedObject* visitType : *line->Keys) {
    try {
      const QVariantList key{TodayDmShopID(day->Shop), TodayDmDay(day->Date), visitType->ID()};
      if (t.Locate(TodayDmF("ShopID;Date;VisitTypeID"), key)) {
        t.Edit();
      } else {
        t.Append();
        t.FieldByName(TodayDmF("ShopID")).SetAsInteger(TodayDmShopID(day->Shop));
        t.FieldByName(TodayDmF("Date")).SetAsDateTime(TodayDmDay(day->Date));
        t.FieldByName(TodayDmF("VisitTypeID")).SetAsInteger(visitType->ID());
      }
      // A visit type without an element in the line leaves the count alone: an existing row keeps
      // its number, a new row is posted without one.
      if (line->GetElement(visitType)) t.FieldByName(TodayDmF("Count_Staff")).SetAsFloat(line->GetValue(visitType));
      t.Post();
    } catch (const std::exception& error) {
      if (t.State() == TDataSetState::dsEdit || t.State() == TDataSetState::dsInsert) t.Cancel();
      TodayDmLogFailure("SaveStaffCounts", error);
      result = false;
    }
  }
  return result;
}

bool TDModuleToday::SaveStaffCounts(TShopDailyData* day, bool UseSecond) {
  try {
    TDbTransaction transaction(Session());
    if (!PostStaffCounts(day, UseSecond)) return false;
    transaction.Commit();
  } catch (const std::exception& error) {
    TodayDmLogFailure("SaveStaffCounts", error);
    return false;
  }
  return true;
}

// ---- time cards ---------------------------------------------------------------------------

void TDModuleToday::ReadCardRow(TDataSet& row, TTimeCard* card) {
  card->SetInTime(row.FieldByName(TodayDmF("InTime")).AsDateTime());
  card->SetOutTime(row.FieldByName(TodayDmF("OutTime")).AsDateTime());
  card->SetShift(TodayDmInt(row, "Shift"));
  card->Attendance = static_cast<uint8_t>(TodayDmInt(row, "Attendance"));
  card->Memo = row.FieldByName(TodayDmF("Memo")).AsString();
  // An empty column leaves the break the card was made with, which NewCard takes from the
  // settings.
  if (TField* f = row.FindField(TodayDmF("BlunkMinutes")); f && !f->IsNull()) card->BlunkMinutes = f->AsInteger();
  // Enabled follows the attendance read last (a day off with times is no card that came in).
  card->UpdateEnabled();
}

// Builds the cards of one day from two sources. A stored row comes first; without one, only
// members of this shop's staff list get a card, filled from their plan if there is one. Other
// staff therefore appear only when they have a row in this shop. The result counts stored rows:
// with 5 stored cards and 2 made without a row, the list holds 7 and the result is 5.
int TDModuleToday::LoadDayTimeCards(TShop* shop, TTimeCardList* cards, TDateTime date) {
  cards->Clear();
  if (!shop) shop = CurrentShop;
  const TDateTime day = TodayDmDay(date);
  int found = 0;
  TQuery& q = *QueryD_Staff;
  TTodayDmCloser closer(q);
  q.Close();
  // The SQL set in the constructor filters by date alone, so the rows of all shops come in; the
  // Locate below picks the shop.
  q.ParamByName(TodayDmF("DATE")).SetAsDate(day);
  q.Open();
  if (!AllStaffList) return 0;
  for (TStaff* staff : *AllStaffList) {
    auto card = TTimeCard::NewCard(staff, day);
    card->Shop = shop;
    if (q.Locate(TodayDmF("Date;ShopID;StaffID"), QVariantList{day, TodayDmShopID(shop), staff->ID()})) {
      ReadCardRow(q, card.get());
      cards->AddItem(card.release(), false);
      ++found;
    } else if (shop && shop->StaffList()->FindByID(staff->ID()) == staff) {
      auto plan = TStaffSchedule::NewSchedule(staff, day);
      plan->Shop = shop;
      if (GetDModuleSchedule()->LoadSchedule(plan.get())) card->Assign(plan.get());
      cards->AddItem(card.release(), false);
    }
  }
  return found;
}

// Writes the card under its date, shop and staff member, editing the existing row or appending
// one; a card without a staff member has no key and is refused. Exceptions pass through, so
// SaveShopDay can abandon the whole save while SaveTimeCard turns them into false.
bool TDModuleToday::PostTimeCard(TTimeCard* card) {
  if (!card || !card->Staff) return false;
  // Read before the table is opened: the minutes come from the day's row.
  const int minutes = GetWorkMinutes(card);
  TTable& t = *TableD_Staff;
  TTodayDmCloser closer(t);
  t.Open();
  const TDateTime day = TodayDmDay(card->Date);
  if (t.Locate(TodayDmF("Date;ShopID;StaffID"), QVariantList{day, TodayDmShopID(card->Shop), card->Staff->ID()}))
    t.Edit();
  else
    t.Append();
  t.FieldByName(TodayDmF("Date")).SetAsDateTime(day);
  t.FieldByName(TodayDmF("ShopID")).SetAsInteger(TodayDmShopID(card->Shop));
  t.FieldByName(TodayDmF("StaffID")).SetAsInteger(card->Staff->ID());
  t.FieldByName(TodayDmF("Status")).SetAsInteger(0);
  t.FieldByName(TodayDmF("Shift")).SetAsInteger(card->Shift());
  t.FieldByName(TodayDmF("Attendance")).SetAsInteger(card->Attendance);
  t.FieldByName(TodayDmF("InTime")).SetAsDateTime(card->InTime());
  t.FieldByName(TodayDmF("OutTime")).SetAsDateTime(card->OutTime());
  t.FieldByName(TodayDmF("Memo")).SetAsString(card->Memo.left(100));
  if (TField* workTime = t.FindField(TodayDmF("WorkTime"))) {
    // A shift that is no work shift, attendance 3 or 5, or an in time of 00:00 makes HasCameIn
    // false. The column is then emptied, so no earlier worked time stays in an edited row.
    const TDateTime worked = card->HasCameIn() ? card->GetWorkTime() : 0;
    if (worked > 0)
      workTime->SetAsDateTime(worked);
    else
      workTime->Clear();
    TodayDmSetOrClear(t, "IsNextDay", true, [](TField& f) { f.SetAsBoolean(false); });
    TodayDmSetOrClear(t, "IsLocked", true, [](TField& f) { f.SetAsBoolean(false); });
  }
  // WorkMinutes counts only the part inside the shop's opening hours, while WorkTime above is the
  // card's own duration; the two can differ for the same card.
  if (TField* workMinutes = t.FindField(TodayDmF("WorkMinutes"))) {
    if (minutes > 0)
      workMinutes->SetAsInteger(minutes);
    else
      workMinutes->Clear();
    const int breakMinutes = card->BlunkMinutes;
    TodayDmSetOrClear(t, "BlunkMinutes", breakMinutes > 0, [breakMinutes](TField& f) { f.SetAsInteger(breakMinutes); });
    TodayDmSetOrClear(t, "HasBlunk", true, [breakMinutes](TField& f) { f.SetAsBoolean(breakMinutes > 0); });
  }
  t.Post();
  return true;
}

bool TDModuleToday::SaveTimeCard(TTimeCard* card) {
  try {
    return PostTimeCard(card);
  } catch (const std::exception& error) {
    TodayDmLogFailure("SaveTimeCard", error);
    return false;
  }
}

// The opening hours come from the stored day row, or from Recalculate when there is none, and not
// from a day object the caller holds. Unsaved changes to the opening times therefore have no
// effect on the minutes.
int TDModuleToday::GetWorkMinutes(TTimeCard* card) {
  auto day = TShopDailyData::NewForShop(card->Shop, TodayDmDay(card->Date));
  LoadShopDay(day.get(), true);
  return card->GetWorkMinutesForDay(day.get());
}

void TDModuleToday::LoadStaffTimeCards(TShop* shop, TStaff* staff, TDateTime startDate, TDateTime endDate,
                                       TTimeCardList* cards, bool markClosedDays) {
  cards->Clear();
  const TDateTime first = TodayDmDay(startDate);
  const TDateTime last = TodayDmDay(endDate);
  TShopDailyDataList days;
  // The days are loaded before the card query is set up because LoadShopDays uses the same
  // QueryTool; called later, it would replace the SQL and close the rows being read.
  if (markClosedDays) {
    days.SetShop(shop);
    days.Build(first, std::max(first, last));
    days.FromDate = first;
    days.ToDate = std::max(first, last);
    LoadShopDays(&days, false);
  }
  TQuery& q = *QueryTool;
  TTodayDmCloser closer(q);
  q.Close();
  QString sql = QStringLiteral(
      "SELECT D.* FROM \"D_Staff.db\" D WHERE D.\"Date\" BETWEEN :START AND :END AND D.\"StaffID\"=:STAFFID");
  if (shop) sql += QStringLiteral(" AND D.\"ShopID\"=:SHOPID");
  q.SetSQLText(sql);
  q.ParamByName(TodayDmF("START")).SetAsDate(first);
  q.ParamByName(TodayDmF("END")).SetAsDate(last);
  q.ParamByName(TodayDmF("STAFFID")).SetAsInteger(staff ? staff->ID() : 0);
  // The parameter exists only when the condition was appended above, so both tests of shop must
  // stay alike. Without a shop the cards of all shops are searched.
  if (shop) q.ParamByName(TodayDmF("SHOPID")).SetAsInteger(shop->ID());
  q.Open();
  TDateTime d = first;
  // One card per date, stored or not, so the list has no gaps: from the 1st to the 3rd it holds
  // three cards even if only the 2nd has a row. The test stands at the end, so an end before the
  // start still gives one card.
  do {
    auto card = TTimeCard::NewCard(staff, d);
    card->SetEnabled(false);
    card->Shop = shop;
    if (q.Locate(TodayDmF("Date"), QVariant(d))) {
      ReadCardRow(q, card.get());
      // ReadCardRow leaves Enabled as UpdateEnabled decided, which can be false for a day off. In
      // this list Enabled means that a row exists, so it is set again afterwards.
      card->SetEnabled(true);
    } else if (markClosedDays) {
      if (TShopDailyData* day = days.FindByDate(d); day && day->Closed) {
        // A closed day without a row is marked on the card itself. Attendance 3 is one of the
        // kinds HasCameIn rules out, so such a card does not pass as one that came in.
        card->SetShift(2);
        card->Attendance = 3;
      }
    }
    cards->AddItem(card.release(), false);
    d += 1;
  } while (d <= last);
}

void TDModuleToday::LoadStaffsOfTerm(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                                     TStaffList* staffs) {
  staffs->Clear();
  TQuery& q = *QueryTool;
  TTodayDmCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT StaffID FROM \"D_Staff.db\" D WHERE D.\"Date\" BETWEEN :START AND :END AND \r\n"
                              "D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID"));
  q.ParamByName(TodayDmF("START")).SetAsDate(TodayDmDay(startDate));
  q.ParamByName(TodayDmF("END")).SetAsDate(TodayDmDay(endDate));
  q.ParamByName(TodayDmF("STARTSHOPID")).SetAsInteger(startShopID);
  q.ParamByName(TodayDmF("ENDSHOPID")).SetAsInteger(endShopID);
  q.Open();
  // IDs that AllStaffList does not know are passed over; without that list the result stays empty.
  for (; !q.Eof(); q.Next())
    if (TStaff* staff = AllStaffList ? AllStaffList->FindByID(TodayDmInt(q, "StaffID")) : nullptr) staffs->Add(staff);
}

// ---- slip figures -------------------------------------------------------------------------

bool TDModuleToday::LoadShopResult(int shopID, TShopResult* result, TDateTime date) {
  // The tax type and rate belong to the caller: they are set aside before Clear and put back at
  // the end, also when nothing was read.
  const int taxType = result->TaxType;
  const double rate = result->TaxRate;
  result->Clear();
  TQuery& q = *QueryShopResult;
  TTodayDmCloser closer(q);
  q.Close();
  // A slip counts once when its column is not zero. Each slip's amounts with and without tax
  // by the tax type it was entered in (a slip entered with tax included holds its sales with
  // the tax), so a day of slips of both types, or of another rate, adds up to the yen.
  const QString r = QStringLiteral("R.");
  // Card and cash amounts of types 1 and 2 are divided by 1 + rate, others are taken as they
  // stand: 1080 at a rate of 0.08 gives 1000. The rate is the slip's own, not the one in result.
  // The column name replaces %1 further down.
  const QString paidWithoutTax = QStringLiteral("(CASE WHEN R.TaxType IN (1, 2) THEN R.%1 / (1 + R.TaxRate) ELSE R.%1 END)");
  q.SetSQLText(
      QStringLiteral("SELECT COUNT(*) AS CustomerCount,") +
      QStringLiteral("SUM(%1) AS TechSalesWithoutTax,SUM(%2) AS TechSalesWithTax,")
          .arg(SqlSlipPartWithoutTax(r, QStringLiteral("TechSalesWithoutTax")),
               SqlSlipPartWithTax(r, QStringLiteral("TechSalesWithoutTax"))) +
      QStringLiteral("SUM(%1) AS ItemSalesWithoutTax,SUM(%2) AS ItemSalesWithTax,")
          .arg(SqlSlipPartWithoutTax(r, QStringLiteral("ItemSalesWithoutTax")),
               SqlSlipPartWithTax(r, QStringLiteral("ItemSalesWithoutTax"))) +
      QStringLiteral("SUM(%1) AS TotalSalesWithoutTax,").arg(SqlSlipSalesWithoutTax(r)) +
      QStringLiteral(
          "SUM(R.Tax) AS Tax,SUM(R.TotalSalesWithTax) AS TotalSalesWithTax,"
          "SUM(CASE WHEN R.CardSales<>0 THEN 1 ELSE 0 END) AS CardCount,SUM(R.CardSales) AS CardSalesWithTax,"
          "SUM(%1) AS CardSalesWithoutTax,SUM(R.CashSales) AS CashSalesWithTax,SUM(%2) AS CashSalesWithoutTax,"
          "SUM(CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END) AS TechCustomerCount,"
          "SUM(CASE WHEN R.ItemCount<>0 THEN 1 ELSE 0 END) AS ItemCustomerCount\r\n"
          "FROM \"Slip_R.db\" R\r\n"
          "WHERE R.ShopID=:SHOPID AND R.\"Date\" BETWEEN :START AND :END")
          .arg(paidWithoutTax.arg(QStringLiteral("CardSales")), paidWithoutTax.arg(QStringLiteral("CashSales"))));
  q.ParamByName(TodayDmF("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(TodayDmF("START")).SetAsDate(TodayDmDay(date));
  q.ParamByName(TodayDmF("END")).SetAsDate(TodayDmDay(date));
  q.Open();
  bool read = false;
  // An aggregate without GROUP BY gives one row even when no slip matches, with a count of 0 and
  // empty sums that the helpers read as zero. A true result therefore does not mean that there
  // were slips; HasSlips tells that.
  if (!q.IsEmpty() && !q.FieldByName(TodayDmF("CustomerCount")).IsNull()) {
    read = true;
    result->CustomerCount = TodayDmInt(q, "CustomerCount");
    result->TechCustomerCount = TodayDmInt(q, "TechCustomerCount");
    result->ItemCustomerCount = TodayDmInt(q, "ItemCustomerCount");
    result->TechSalesWithoutTax = TodayDmMoney(q, "TechSalesWithoutTax");
    result->ItemSalesWithoutTax = TodayDmMoney(q, "ItemSalesWithoutTax");
    result->TotalSalesWithoutTax = TodayDmMoney(q, "TotalSalesWithoutTax");
    result->Tax = TodayDmMoney(q, "Tax");
    result->TotalSalesWithTax = TodayDmMoney(q, "TotalSalesWithTax");
    result->TechSalesWithTax = TodayDmMoney(q, "TechSalesWithTax");
    result->ItemSalesWithTax = TodayDmMoney(q, "ItemSalesWithTax");
    result->CardCount = TodayDmInt(q, "CardCount");
    // A slip paid partly by card and partly in cash counts under card only: 10 slips, 3 of them
    // with a card amount, give 7.
    result->CashCount = result->CustomerCount - result->CardCount;
    if (result->CardCount > 0) {
      result->CardSalesWithTax = TodayDmMoney(q, "CardSalesWithTax");
      result->CashSalesWithTax = TodayDmMoney(q, "CashSalesWithTax");
      result->CardSalesWithoutTax = TodayDmMoney(q, "CardSalesWithoutTax");
      result->CashSalesWithoutTax = TodayDmMoney(q, "CashSalesWithoutTax");
    } else {
      result->CashSalesWithTax = result->TotalSalesWithTax;
      result->CashSalesWithoutTax = result->TotalSalesWithoutTax;
    }
    result->HasSlips = result->CustomerCount > 0;
  }
  result->TaxType = taxType;
  result->TaxRate = rate;
  return read;
}

// Fetches the sums of all shops with one grouped query, then goes through ShopList. Each enabled
// shop gets an item with its caption, also one without slips, whose figures are left as the new
// item has them; rows of disabled shops are not used.
void TDModuleToday::LoadShopTotals(TTotalDetailList* totals, TDateTime startDate, TDateTime endDate) {
  totals->Clear();
  TQuery& q = *QueryTool;
  TTodayDmCloser closer(q);
  q.Close();
  // TechCount: the slips with technique, whatever their number of technique lines.
  q.SetSQLText(QStringLiteral(
      "SELECT R.ShopID,COUNT(DISTINCT R.SlipID) AS CNT,SUM(R.TechSalesWithoutTax) AS TechSales,"
      "SUM(R.ItemSalesWithoutTax) AS ItemSales,SUM(R.TotalSalesWithoutTax) AS TotalSales,"
      "SUM(CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END) AS TechCount,MAX(R.TaxType) AS TaxType, "
      "MAX(R.TaxRate) AS TaxRate\r\n"
      "FROM \"Slip_R.db\" R\r\n"
      "WHERE R.\"Date\" BETWEEN :START AND :END\r\n"
      "GROUP BY R.ShopID"));
  q.ParamByName(TodayDmF("START")).SetAsDate(TodayDmDay(startDate));
  q.ParamByName(TodayDmF("END")).SetAsDate(TodayDmDay(endDate));
  q.Open();
  if (!ShopList) return;
  for (TShop* shop : *ShopList) {
    if (!shop->GetEnabled()) continue;
    TTotalDetail* item = totals->FindOrAdd(shop->ID());
    item->SetCaption(shop->GetCaption());
    if (!q.Locate(TodayDmF("ShopID"), QVariant(shop->ID()))) continue;
    item->CustomerCount = TodayDmInt(q, "CNT");
    item->GroupCustomerCount = item->CustomerCount;
    item->TechCount = TodayDmInt(q, "TechCount");
    item->TechSales = TodayDmMoney(q, "TechSales");
    item->ItemSales = TodayDmMoney(q, "ItemSales");
    item->TotalSales = TodayDmMoney(q, "TotalSales");
    const TField& typeField = q.FieldByName(TodayDmF("TaxType"));
    const int taxType = typeField.IsNull() ? -1 : typeField.AsInteger();
    // MAX gives the highest type among the shop's slips. An empty value becomes -1, and anything
    // outside 0-2 is replaced by the type of the end date, or by 1 when there are no settings.
    item->TaxType = static_cast<uint8_t>(taxType >= 0 && taxType <= 2 ? taxType
                                                                        : (Environment ? Environment->GetTaxTypeOfDate(endDate) : 1));
    const TField& rateField = q.FieldByName(TodayDmF("TaxRate"));
    const double rate = rateField.IsNull() ? 0 : rateField.AsFloat();
    // A stored rate counts only from 0.03 up to below 1: 0.08 is kept, while 0 (also from an empty
    // column) or 8 gives way to the rate of the end date. Slips at 0.08 and 0.10 in one term give
    // 0.10, as the query takes the highest.
    item->TaxRate = rate >= 0.03 && rate < 1.0 ? rate : GetConsumptionTaxRate(endDate);
  }
}

// Finds the shop's latest slip date up to and including today; slips dated ahead are ignored. MAX
// gives NULL when there is no such slip, and the result is then -1, which callers have to test
// before using it as a date.
TDateTime TDModuleToday::GetLastSlipDate(int shopID) {
  TQuery& q = *QueryTool;
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT MAX(S.\"Date\") AS LastDate FROM \"Slip.db\" S WHERE S.ShopID=:SHOPID AND S.\"Date\"<=:DATE"));
  q.ParamByName(TodayDmF("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(TodayDmF("DATE")).SetAsDate(TodayDmDay(Date()));
  q.Open();
  TField& last = q.FieldByName(TodayDmF("LastDate"));
  const TDateTime value = last.IsNull() ? -1 : last.AsDateTime();
  q.Close();
  return value;
}

TDModuleToday* GetDModuleToday() { return GetDataModuleInstance<TDModuleToday>(); }
