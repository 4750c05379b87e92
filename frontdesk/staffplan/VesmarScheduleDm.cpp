/*
 * Stores staff plans as rows of Schedule_Staff.db and turns rows back into TStaffSchedule objects.
 * The two loaders reset their target, run a query on QueryTool and pass the open result to
 * ReadPlans, which files the rows under their days. Single plans go through TableSchedule_Staff,
 * located by date, shop and staff member. Each operation closes its dataset on the way out, so the
 * next one can set up the same component again.
 */
#include "frontdesk/staffplan/VesmarScheduleDm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"

#include <cmath>

namespace {

// Closes a dataset when the operation ends, also on failure.
class TScheduleDmCloser {
 public:
  explicit TScheduleDmCloser(TDataSet& d) : FDataSet(d) {}
  // A dataset still in edit or insert state here never reached its Post, so the half-filled row is
  // cancelled before closing. Exceptions are swallowed because one leaving a destructor during
  // unwinding would end the program.
  ~TScheduleDmCloser() {
    try {
      if (FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert) FDataSet.Cancel();
      FDataSet.Close();
    } catch (...) {
    }
  }
  TScheduleDmCloser(const TScheduleDmCloser&) = delete;
  TScheduleDmCloser& operator=(const TScheduleDmCloser&) = delete;

 private:
  TDataSet& FDataSet;
};

// A plan without a shop is keyed under 0 in the search and in the new row alike, so a second save
// finds the same row.
int ScheduleDmShopID(const TStaffSchedule* plan) { return plan->Shop ? plan->Shop->ID() : 0; }

}  // namespace

TDModuleSchedule::TDModuleSchedule() {
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
  TableSchedule_Staff = &AddComponent<TTable>(QStringLiteral("TableSchedule_Staff"));
  TableSchedule_Staff->SetTableName(QStringLiteral("Schedule_Staff.db"));
}

// Needs QueryTool open. With a list, a row goes to the day of its date; without one, rows go to
// the given day. Rows without a day or a known staff member are not counted.
int TDModuleSchedule::ReadPlans(TDailyStaffScheduleList* list, TDailyStaffSchedule* day, TShop* shop) {
  TQuery& q = *QueryTool;
  int count = 0;
  for (; !q.Eof(); q.Next()) {
    const TDateTime date = std::floor(q.FieldByName(QStringLiteral("Date")).AsDateTime());
    TDailyStaffSchedule* target = list ? list->FindByDate(date) : day;
    if (!target) continue;
    TStaff* staff = AllStaffList ? AllStaffList->FindByID(q.FieldByName(QStringLiteral("StaffID")).AsInteger()) : nullptr;
    if (!staff) continue;
    auto plan = TStaffSchedule::NewSchedule(staff, date);
    plan->SetShift(q.FieldByName(QStringLiteral("Shift")).AsInteger());
    plan->Memo = q.FieldByName(QStringLiteral("Memo")).AsString();
    // NewSchedule leaves a plan disabled, so this marks it as having a stored row, as SaveSchedule
    // does.
    plan->SetEnabled(true);
    if (shop) plan->Shop = shop;
    target->Schedules()->AddItem(plan.release(), false);
    ++count;
  }
  return count;
}

int TDModuleSchedule::LoadRange(TDailyStaffScheduleList* list, TShop* shop, TDateTime first, TDateTime last) {
  // The days must exist before reading, since ReadPlans skips dates it cannot find.
  list->BuildRange(nullptr, first, last);
  TQuery& q = *QueryTool;
  TScheduleDmCloser closer(q);
  q.Close();
  QString sql = QStringLiteral("SELECT S.* FROM \"Schedule_Staff.db\" S\r\nWHERE S.\"Date\" BETWEEN :START AND :END");
  if (shop) sql += QStringLiteral("\r\n AND S.ShopID=:SHOPID");
  q.SetSQLText(sql);
  // Both bounds are whole dates and BETWEEN includes them: the 1st to the 3rd reads three days.
  q.ParamByName(QStringLiteral("START")).SetAsDate(std::floor(first));
  q.ParamByName(QStringLiteral("END")).SetAsDate(std::floor(last));
  if (shop) q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shop->ID());
  q.Open();
  return ReadPlans(list, nullptr, shop);
}

int TDModuleSchedule::LoadDay(TDailyStaffSchedule* day, TShop* shop, TDateTime date) {
  day->SetDate(date);
  day->Schedules()->Clear();
  TQuery& q = *QueryTool;
  TScheduleDmCloser closer(q);
  q.Close();
  QString sql = QStringLiteral("SELECT S.* FROM \"Schedule_Staff.db\" S\r\nWHERE S.\"Date\"=:DATE");
  if (shop) sql += QStringLiteral("\r\n AND S.ShopID=:SHOPID");
  q.SetSQLText(sql);
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(std::floor(date));
  if (shop) q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shop->ID());
  q.Open();
  return ReadPlans(nullptr, day, shop);
}

int TDModuleSchedule::SaveSchedule(TStaffSchedule* plan) {
  LastError.clear();
  if (!plan || !plan->Staff) return -1;
  TTable& t = *TableSchedule_Staff;
  TScheduleDmCloser closer(t);
  try {
    t.Open();
    const QVariantList key{std::floor(plan->Date), ScheduleDmShopID(plan), plan->Staff->ID()};
    if (t.Locate(QStringLiteral("Date;ShopID;StaffID"), key)) {
      t.Edit();
    } else {
      t.Append();
      // The key fields are written only for a new row; a located row already holds them.
      t.FieldByName(QStringLiteral("Date")).SetAsDateTime(std::floor(plan->Date));
      t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(ScheduleDmShopID(plan));
      t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(plan->Staff->ID());
    }
    t.FieldByName(QStringLiteral("Status")).SetAsInteger(0);
    t.FieldByName(QStringLiteral("Shift")).SetAsInteger(plan->Shift());
    // Only the stored memo is cut to 100 characters; the plan keeps its full text.
    t.FieldByName(QStringLiteral("Memo")).SetAsString(plan->Memo.left(100));
    t.Post();
  } catch (const std::exception& e) {
    LastError = QString::fromUtf8(e.what());
    AddErrorLogLine(QStringLiteral(" [SaveSchedule] ") + LastError);
    return -1;
  }
  plan->SetEnabled(true);
  return 0;
}

// Database exceptions pass to the caller here, unlike in SaveSchedule. When no row is found the
// plan stays unchanged.
bool TDModuleSchedule::LoadSchedule(TStaffSchedule* plan) {
  if (!plan || !plan->Staff) return false;
  TTable& t = *TableSchedule_Staff;
  TScheduleDmCloser closer(t);
  t.Open();
  if (!t.Locate(QStringLiteral("Date;ShopID;StaffID"),
                QVariantList{std::floor(plan->Date), ScheduleDmShopID(plan), plan->Staff->ID()}))
    return false;
  plan->SetShift(t.FieldByName(QStringLiteral("Shift")).AsInteger());
  plan->Memo = t.FieldByName(QStringLiteral("Memo")).AsString();
  return true;
}

TDModuleSchedule* GetDModuleSchedule() { return GetDataModuleInstance<TDModuleSchedule>(); }
