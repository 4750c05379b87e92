/*
 * Spreads the visits of a period over weekdays and over time-of-day slots. Both result lines are
 * built on the program-wide key lists, so MakeWeekList must run before GetWeekTotal and
 * MakeTimeList before GetTimeDistribution; a weekday or slot missing from its list gets no
 * figures. The SQL only selects and groups slips, while the sorting into weekdays and slots is
 * done in memory row by row. Both statements run through the one QueryTool, which is closed before
 * it takes a new text.
 */
#include "analyses/data/VesmarTimeDistributionDm.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Formats.h"

#include <QStringList>

#include <algorithm>

namespace {

// These two own the key lists; the raw WeekList and TimeList pointers only borrow them, so nothing
// may be deleted through those.
std::unique_ptr<TNumberedList> TdWeekList = std::make_unique<TNumberedList>(true);
std::unique_ptr<TNumberedList> TdTimeList = std::make_unique<TNumberedList>(true);

// Indexed by weekday ID minus 1, Sunday first, which matches the 1 to 7 that DayOfWeek gives.
const QStringList TdShortNames = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                                  QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                                  QStringLiteral("土")};

// Minutes since midnight of a time of day.
int TdMinutes(TDateTime time) {
  int h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(time, h, n, s, ms);
  // Seconds are dropped, so 9:30:59 gives 570 just as 9:30:00 does.
  return h * 60 + n;
}

// STAFFID is not bound here, because the statements name it only when a staff filter is set.
void TdBindPeriod(TQuery& q, int startShopID, int endShopID, TDateTime startDate, TDateTime endDate) {
  TParams& p = q.Params();
  p.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
  p.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
  p.ParamByName(QStringLiteral("START")).SetAsDateTime(startDate);
  p.ParamByName(QStringLiteral("END")).SetAsDateTime(endDate);
}

}  // namespace

TNumberedList* WeekList = TdWeekList.get();
TNumberedList* TimeList = TdTimeList.get();

QString WeekdayLongName(int weekday) {
  // Any other number gives an empty text instead of an index outside the list.
  return weekday >= 1 && weekday <= 7 ? TdShortNames[weekday - 1] + QStringLiteral("曜日") : QString();
}

TDModuleTimeDistribution::TDModuleTimeDistribution() : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))) {}

TDModuleTimeDistribution::~TDModuleTimeDistribution() = default;

TDModuleTimeDistribution* GetDModuleTimeDistribution() { return GetDataModuleInstance<TDModuleTimeDistribution>(); }

void TDModuleTimeDistribution::MakeWeekList(int firstWeekday) {
  WeekList->Clear();
  // A first weekday outside 1 to 7 falls back to Sunday.
  int day = firstWeekday < 1 || firstWeekday > 7 ? 1 : firstWeekday;
  for (int i = 0; i < 7; ++i) {
    WeekList->Add(TNumberedObject::NewWithID(day, TdShortNames[day - 1]));
    // Wraps after Saturday: 7 % 7 + 1 is 1, so a start of 6 gives 6, 7, 1, 2, 3, 4, 5.
    day = day % 7 + 1;
  }
}

void TDModuleTimeDistribution::MakeTimeList(int interval, TDateTime startTime, TDateTime endTime) {
  TimeList->Clear();
  const int first = TdMinutes(startTime);
  const int last = TdMinutes(endTime);
  // Counted in whole minutes, so no step drifts; a step of 0 or less gives the first slot only.
  for (int m = first; m == first || (interval > 0 && m <= last && m < 24 * 60); m += std::max(interval, 1)) {
    // 570 minutes give 9 * 100 + 30 = 930; SlotMinutes turns that back into 570.
    const int id = m / 60 * 100 + m % 60;
    TimeList->Add(TNumberedObject::NewWithID(
        id, FormatDateTime(FormatSettings().LongTimeFormat, EncodeTime(m / 60, m % 60, 0, 0))));
    if (interval <= 0) break;
  }
  TimeList->SortByID();
}

// The statement groups by date over all the shops, so each row is one business day. That is why
// adding 1 to Tag per row counts days: two Mondays with 12 and 8 slips give Tag 2 and Value 20.
std::unique_ptr<TValueLine> TDModuleTimeDistribution::GetWeekTotal(int startShopID, int endShopID, int staffID,
                                                                   TDateTime startDate, TDateTime endDate) {
  auto line = std::make_unique<TValueLine>(WeekList, false);
  QString sql = QStringLiteral(
      "SELECT R.\"Date\", COUNT(R.\"SlipID\") AS CNT, SUM(R.\"TechSalesWithoutTax\") AS TechSales\r\n"
      "FROM \"Slip_R.db\" R\r\n"
      "WHERE R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END");
  if (staffID > 0) sql += QStringLiteral(" AND R.StaffID=:STAFFID");
  sql += QStringLiteral("\r\nGROUP BY R.\"Date\"");
  TDataSetCloser close(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(sql);
  TdBindPeriod(QueryTool, startShopID, endShopID, startDate, endDate);
  if (staffID > 0) QueryTool.Params().ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
  QueryTool.Open();
  TField& date = QueryTool.FieldByName(QStringLiteral("Date"));
  TField& cnt = QueryTool.FieldByName(QStringLiteral("CNT"));
  TField& sales = QueryTool.FieldByName(QStringLiteral("TechSales"));
  // Eight places let the weekday 1 to 7 serve as the index directly; place 0 stays unused.
  std::vector<Currency> money(8);
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const int weekday = DayOfWeek(date.AsDateTime());
    TNumberedObject* key = WeekList->FindByID(weekday);
    TValueTableElement* e = key ? line->GetElement(key) : nullptr;
    if (!e) continue;
    e->Tag += 1;
    e->Value += cnt.AsFloat();
    money[static_cast<size_t>(weekday)] += sales.AsCurrency();  // added exactly
    e->Value2 = money[static_cast<size_t>(weekday)].ToDouble();
  }
  return line;
}

std::unique_ptr<TValueLine> TDModuleTimeDistribution::GetTimeDistribution(int startShopID, int endShopID,
                                                                          TDateTime startDate, TDateTime endDate,
                                                                          int interval, const QSet<int>& weekdays,
                                                                          int staffID) {
  auto line = std::make_unique<TValueLine>(TimeList, false);
  QString sql;
  if (staffID > 0)
    sql = QStringLiteral(
        "SELECT R.ShopID, R.SlipID, R.\"Date\", R.InTime, R.OutTime\r\n"
        "FROM \"Slip_R.db\" R, \"Slip_V.db\" V\r\n"
        "WHERE R.ShopID=V.ShopID AND R.SlipID=V.SlipID AND V.VisitTypeID=1 AND V.StaffID=:STAFFID AND "
        "R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END");
  else
    sql = QStringLiteral(
        "SELECT R.ShopID, R.SlipID, R.\"Date\", R.InTime, R.OutTime\r\n"
        "FROM \"Slip_R.db\" R\r\n"
        "WHERE R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END");
  // The slots in ID order with their starts in minutes.
  std::vector<std::pair<int, TValueTableElement*>> slots;
  for (int i = 0; i < TimeList->Count(); ++i) {
    TNumberedObject* key = TimeList->GetItem(i);
    slots.emplace_back(SlotMinutes(key->ID()), line->GetElement(key));
  }
  // The early exit in the slot loop below relies on ascending starts.
  std::stable_sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QSet<QString> days;
  {
    TDataSetCloser close(QueryTool);
    QueryTool.Close();
    QueryTool.SetSQLText(sql);
    TdBindPeriod(QueryTool, startShopID, endShopID, startDate, endDate);
    if (staffID > 0) QueryTool.Params().ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
    QueryTool.Open();
    TField& date = QueryTool.FieldByName(QStringLiteral("Date"));
    TField& inTime = QueryTool.FieldByName(QStringLiteral("InTime"));
    TField& outTime = QueryTool.FieldByName(QStringLiteral("OutTime"));
    for (; !QueryTool.Eof(); QueryTool.Next()) {
      // Without an in-time the slip adds neither to a slot nor to the days.
      if (inTime.IsNull()) continue;
      const TDateTime day = date.AsDateTime();
      if (!weekdays.contains(DayOfWeek(day))) continue;
      int first = TdMinutes(inTime.AsDateTime());
      // An end of 0 stops the slot loop at its first slot, yet the day is still recorded below.
      int last = outTime.IsNull() ? 0 : TdMinutes(outTime.AsDateTime());
      if (interval > 0) {
        // The grid counts from midnight. With an interval of 30, a visit from 9:40 to 10:10 (580
        // to 610) becomes 570 to 630 and so counts in the 9:30 and 10:00 slots.
        first = first / interval * interval;
        last = (last + interval - 1) / interval * interval;
      }
      for (const auto& [start, element] : slots) {
        if (start >= last) break;
        if (start >= first && element) element->Value += 1;
      }
      // The set keeps each date once, however many slips fall on it.
      days.insert(FormatDateTime(QStringLiteral("yyyymmdd"), day));
    }
  }
  // The number of days is known only after the last row, so it is written to the slots at the end.
  for (const auto& slot : slots)
    if (slot.second) slot.second->Value2 = days.size();
  return line;
}
