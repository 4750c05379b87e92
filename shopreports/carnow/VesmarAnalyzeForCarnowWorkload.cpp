// The staff workload table of the Carnow data module (BuildStaffWorkload).
#include "shopreports/carnow/VesmarAnalyzeForCarnowDm.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "reports/VesmarOriginalSheet.h"

#include <cmath>
#include <map>

namespace {

// One fixed column of the staff table. The name is held as UTF-8 bytes, so it has to go through
// fromUtf8 wherever it becomes a field name; the size is not kept here but chosen when the column
// is added.
struct TStaffField {
  const char* Name;
  TFieldType Type;
};

// Positions 0 to 38; the sheet picks its columns by these positions.
const TStaffField kStaffFields[] = {
    {"ID", TFieldType::ftSmallint},          {"担当者", TFieldType::ftString},
    {"仕事時間", TFieldType::ftDateTime},     {"稼働率", TFieldType::ftFloat},
    {"技術売上", TFieldType::ftCurrency},     {"商品AP数", TFieldType::ftSmallint},
    {"商品AP売", TFieldType::ftCurrency},     {"新規客数", TFieldType::ftSmallint},
    {"再来客数", TFieldType::ftSmallint},     {"固定客数", TFieldType::ftSmallint},
    {"新規売上", TFieldType::ftCurrency},     {"再来売上", TFieldType::ftCurrency},
    {"固定売上", TFieldType::ftCurrency},     {"総客数", TFieldType::ftSmallint},
    {"総売上", TFieldType::ftCurrency},       {"技術客数", TFieldType::ftSmallint},
    {"主担技術", TFieldType::ftCurrency},     {"主担店販", TFieldType::ftCurrency},
    {"作業売上", TFieldType::ftCurrency},     {"総再来売上", TFieldType::ftCurrency},
    {"指名客数", TFieldType::ftSmallint},     {"指名技術", TFieldType::ftCurrency},
    {"指名店販", TFieldType::ftCurrency},     {"指名総売", TFieldType::ftCurrency},
    {"客単価", TFieldType::ftCurrency},       {"指名単価", TFieldType::ftCurrency},
    {"紹介客数", TFieldType::ftSmallint},     {"店舗客数", TFieldType::ftSmallint},
    {"クレーム数", TFieldType::ftSmallint},   {"男性", TFieldType::ftSmallint},
    {"女性", TFieldType::ftSmallint},         {"技術AP数", TFieldType::ftSmallint},
    {"技術AP売", TFieldType::ftCurrency},     {"再来数", TFieldType::ftSmallint},
    {"再来率", TFieldType::ftFloat},          {"パーマ比率", TFieldType::ftFloat},
    {"カラー比率", TFieldType::ftFloat},      {"トリートメント比率", TFieldType::ftFloat},
    {"特殊係数", TFieldType::ftFloat},
};
// The group columns start right after the fixed ones, so the table's length and FirstGroupField
// must agree. Adding or removing a fixed column without moving that constant stops the build
// instead of shifting the sheet's columns.
static_assert(std::size(kStaffFields) == TDModuleAnalyzeForCarnow::FirstGroupField);

// Expects the slip table under the alias V. A NULL flag counts as no claim, and the outer brackets
// keep the OR from swallowing the conditions that are joined to it with AND.
const QString kNoClaim = QStringLiteral("(V.IsClaim IS NULL OR V.IsClaim = FALSE)");

// The field name is made from the group's ID and not its caption, so two groups with the same
// caption still get separate fields. PrepareStaffFields and the daily values pass must build the
// name the same way.
QString GroupFieldName(int groupID) { return QStringLiteral("Group_%1").arg(groupID); }

// Runs one period query on a query object that is used again and again: the previous result is
// closed before the text changes, and the parameters are set after the text because they belong to
// it.
void OpenPeriod(TQuery& q, const QString& sql, int startShopID, int endShopID, TDateTime start, TDateTime end) {
  q.Close();
  q.SetSQLText(sql);
  SetSheetRangeParams(q, startShopID, endShopID, start, end);
  q.Open();
}

// Table fields have Japanese names and need UTF-8, while the aliases read by the two helpers below
// are plain ASCII names from the SQL texts, for which Latin-1 is enough.
TField& SF(TMemDataSet& set, const char* name) { return set.FieldByName(QString::fromUtf8(name)); }
int WlInt(TQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsInteger(); }
Currency WlCurr(TQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsCurrency(); }

// The row of the staff ID in edit or insert state, the change, then the post; a post that
// fails loses that row's change only.
template <class Write>
void WriteStaffRow(TMemDataSet& set, int staffID, Write write) {
  // Slips and works can be grouped under a staff ID of 0, or a NULL that reads as 0. Such a group
  // has no row in the table and is dropped here, so callers may pass the ID unchecked.
  if (staffID <= 0) return;
  EditOrAppendByID(set, staffID);
  // The change runs outside the try block: an exception thrown while fields are being set leaves
  // this function with the row still in edit, and TCancelAtEnd in BuildStaffWorkload then cancels
  // it. Only a failing post is caught, logged and passed over, so the next rows are still written.
  write();
  try {
    set.Post();
  } catch (const std::exception& error) {
    set.Cancel();
    AddErrorLogLine(QStringLiteral(" [BuildStaffWorkload] ") + ErrorLogText(error));
  }
}

// Divides the raw integer of the amount, which keeps the scale of Currency, and rounds to the
// nearest raw unit: raw 200000 over 3 gives 66667. The count must not be 0; both callers test it
// first.
Currency Quotient(Currency amount, int count) {
  return Currency::FromRaw(static_cast<int64_t>(
      std::llround(static_cast<long double>(amount.Raw()) / static_cast<long double>(count))));
}

}  // namespace

// The field holds a fraction of a day. Minutes are rounded before they are split, so a value just
// under a full hour can't show 60 minutes. 0.5625 gives 810 minutes and the text 13:30; hours run
// on past 24, so 1.5 gives 36:00.
QString TDModuleAnalyzeForCarnow::WorkTimeText(const TField& field) {
  if (field.IsNull()) return QStringLiteral("0:00");
  const int64_t minutes = std::llround(field.AsFloat() * 1440.0);
  return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Rebuilds the columns from scratch, since the item groups are loaded anew and may differ from the
// last run. The fixed fields go in first and the groups follow in list order, which is what makes
// FirstGroupField the position of the first group.
void TDModuleAnalyzeForCarnow::PrepareStaffFields() {
  GetDModuleDaily()->LoadItemGroups(FItemGroups.get());
  CDSStaff.Close();
  CDSStaff.FieldDefs().Clear();
  for (const TStaffField& f : kStaffFields)
    CDSStaff.AddFieldDef(QString::fromUtf8(f.Name), f.Type, f.Type == TFieldType::ftString ? 40 : 0);
  for (int i = 0; i < FItemGroups->Count(); ++i)
    CDSStaff.AddFieldDef(GroupFieldName(FItemGroups->GetItem(i)->ID()), TFieldType::ftInteger);
  // The fields take their definitions from the list built above, so the labels and the text
  // handler below are set after this call, on the fields of the new set.
  ResetResultSet(CDSStaff);
  for (int i = 0; i < FItemGroups->Count(); ++i)
    CDSStaff.FieldByName(GroupFieldName(FItemGroups->GetItem(i)->ID())).DisplayLabel =
        FItemGroups->GetItem(i)->GetCaption();
  // Position 2 is 仕事時間. The handler changes the shown text only; the stored value stays a fraction
  // of a day that can be calculated with.
  CDSStaff.Fields(2).OnGetText = [](TField& sender, QString& text, bool) { text = WorkTimeText(sender); };
}

// Builds four work tables, each from the ones before, so their order is fixed: 01 holds the
// period's slips without claims and shop customers, 02 the date of the visit before each, 03 both
// together with the span between them, and 04 the slip of that earlier visit with its staff and
// sales. BuildStaffWorkload reads 03 for the number of returns and 04 for their sales.
void TDModuleAnalyzeForCarnow::BuildReturnTables(int StartShopID, int EndShopID, TDateTime Start, TDateTime End) {
  const auto period = [&](TQuery& q) { SetSheetRangeParams(q, StartShopID, EndShopID, Start, End); };
  // A customer is known by the home shop and the number of the record (CustomerShopID,
  // CustomerID), so two customers of the same number at one shop are never taken for one;
  // the earlier visits are found through the slip table's customer index.
  CopyToWorkTable(QueryTotal, TableTotal, BMR01, QStringLiteral("~O2_R_01.db"),
                  QStringLiteral("SELECT V.ShopID, V.SlipID, V.VisitTypeID, V.StaffID, V.CustomerShopID, V.CustomerID, "
                                 "V.\"Date\" FROM \"Slip_V.db\" V WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "AND (V.\"Date\" BETWEEN :START AND :END) AND ") +
                      kNoClaim + QStringLiteral(" AND (V.IsShopCustomer IS NULL OR V.IsShopCustomer = FALSE)"),
                  period);
  // Shared by tables 02 and 04, which must use the aliases R for the period's slip and V for the
  // earlier one. The visit type is part of the match, so an earlier visit of another type does not
  // count as the previous visit.
  const QString sameCustomer = QStringLiteral(
      "(V.ShopID = R.ShopID) AND (V.CustomerShopID = R.CustomerShopID) AND (V.CustomerID = R.CustomerID) "
      "AND (V.VisitTypeID = R.VisitTypeID)");
  // Takes the latest date strictly before the slip's own, so a second slip on the same day is not
  // a return. The period does not limit V: a visit before Start is found too, otherwise customers
  // early in the period would look new. There are no parameters, hence the empty binder.
  CopyToWorkTable(QueryTotal, TableTotal, BMR01, QStringLiteral("~O2_R_02.db"),
                  QStringLiteral("SELECT R.ShopID, R.SlipID, R.CustomerShopID, R.CustomerID, R.VisitTypeID, "
                                 "MAX(V.\"Date\") AS D FROM \"~O2_R_01.db\" R, \"Slip_V.db\" V WHERE ") +
                      sameCustomer +
                      QStringLiteral(" AND (V.\"Date\" < R.\"Date\") "
                                     "GROUP BY R.ShopID, R.SlipID, R.CustomerShopID, R.CustomerID, R.VisitTypeID"),
                  {});
  // The outer join keeps slips that have no earlier visit; their LastDate and Span are NULL. A
  // visit 45 days after the previous one gets a Span of 45.
  CopyToWorkTable(QueryTotal, TableTotal, BMR01, QStringLiteral("~O2_R_03.db"),
                  QStringLiteral("SELECT R.ShopID, R.SlipID, R.VisitTypeID, R.StaffID, R.CustomerShopID, R.CustomerID, "
                                 "R.\"Date\", P.D AS LastDate, (R.\"Date\" - P.D) AS Span FROM \"~O2_R_01.db\" R "
                                 "LEFT OUTER JOIN \"~O2_R_02.db\" P ON (R.ShopID = P.ShopID AND R.SlipID = P.SlipID "
                                 "AND R.CustomerShopID = P.CustomerShopID AND R.CustomerID = P.CustomerID "
                                 "AND R.VisitTypeID = P.VisitTypeID)"),
                  {});
  // Goes back to the slip table for the visit on LastDate, because the grouped table 02 knows its
  // date but not its staff or sales. Slips with a NULL LastDate match nothing here and drop out.
  CopyToWorkTable(QueryTotal, TableTotal, BMR01, QStringLiteral("~O2_R_04.db"),
                  QStringLiteral("SELECT R.ShopID, R.SlipID, R.VisitTypeID, R.StaffID, R.CustomerID, R.\"Date\", "
                                 "R.LastDate, R.Span, V.SlipID AS LastSlipID, V.StaffID AS LastStaffID, "
                                 "V.NamedStaffID AS LastNamedStaffID, V.TechSalesWithoutTax AS LastTechSales, "
                                 "V.ItemSalesWithoutTax AS LastItemSales FROM \"~O2_R_03.db\" R, \"Slip_V.db\" V "
                                 "WHERE ") +
                      sameCustomer + QStringLiteral(" AND (V.\"Date\" = R.LastDate) AND ") + kNoClaim,
                  {});
}

// Fills CDSStaff with one pass per source. Each query is grouped by staff member and WriteStaffRow
// merges the result into the row of that ID, adding the row if the staff list did not give it.
// Some passes depend on earlier ones: the technique share needs the work values, the category
// ratios need 技術客数, and the names are completed last, when no more rows can be added.
void TDModuleAnalyzeForCarnow::BuildStaffWorkload(int StartShopID, int EndShopID, TDateTime Start, TDateTime End) {
  // A row left in edit by an error is cancelled; the set stays open with its rows.
  struct TCancelAtEnd {
    TMemDataSet& Set;
    ~TCancelAtEnd() {
      if (Set.State() == TDataSetState::dsEdit || Set.State() == TDataSetState::dsInsert) Set.Cancel();
    }
  };
  // Has to come first: it empties the table and reloads the item groups, and the later passes rely
  // on fields starting out empty.
  PrepareStaffFields();
  TCancelAtEnd cancelAtEnd{CDSStaff};
  TMemDataSet& s = CDSStaff;
  TQuery& q = QueryAnalyze;
  TDataSetCloser closer(q);
  // The settings used near the end: ReturnDays and ReturnSalesDays limit the spans, ReturnMonths
  // picks the month of the return rate.
  const TOriginal_2Env& env = Environment->Original_2;

  // Staff of the shop range.
  OpenPeriod(q,
             QStringLiteral("SELECT S.StaffID, S.FamilyName, S.FirstName FROM \"Staff.db\" S "
                            "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (S.Status = 0 OR S.Status IS NULL) "
                            "AND (S.StaffID > 0)"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    // If both names are empty this leaves a single space, which the last loop trims away and
    // treats as a missing name.
    const QString name = q.FieldByName(QStringLiteral("FamilyName")).AsString() + u' ' +
                         q.FieldByName(QStringLiteral("FirstName")).AsString();
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] { SF(s, "担当者").SetAsString(name); });
  }

  // The shop's work minutes: its opening minutes of the days it was open (a day saved as
  // closed may still hold the minutes of its usual hours).
  OpenPeriod(q,
             QStringLiteral("SELECT SUM(D.WorkMinutes) AS Minutes FROM \"D_Shop.db\" D "
                            "WHERE (D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (D.\"Date\" BETWEEN :START AND :END) "
                            "AND (D.IsHoliday IS NULL OR D.IsHoliday = FALSE)"),
             StartShopID, EndShopID, Start, End);
  const double shopMinutes = q.Eof() ? 0.0 : q.FieldByName(QStringLiteral("Minutes")).AsFloat();
  // Kept beside the table as the base of 稼働率. For a range of shops it is the sum over the shops,
  // so each rate is measured against the minutes of the whole range.
  ShopWorkMinutes = shopMinutes;

  // Work: value (listed prices) and minutes of the works done, per staff member and visit type.
  std::map<int, Currency> workValue;                            // by visit type
  // Keyed by visit type as well as staff member, because the sharing of technique sales further
  // down treats visit types with and without work value differently. staffTech is filled only
  // there.
  std::map<std::pair<int, int>, Currency> staffWork, staffTech;  // by staff member and visit type
  std::map<int, std::pair<Currency, double>> staffWorkTotal;   // by staff member: price, minutes
  OpenPeriod(q,
             QStringLiteral("SELECT W.StaffID, W.VisitTypeID, SUM(K.Price) AS Price, SUM(K.Minutes) AS Minutes "
                            "FROM \"Slip_W.db\" W LEFT OUTER JOIN \"Work.db\" K ON (W.WorkID = K.WorkID) "
                            "WHERE (W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (W.\"Date\" BETWEEN :START AND :END) "
                            "GROUP BY W.StaffID, W.VisitTypeID"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int staffID = WlInt(q, "StaffID"), visitType = WlInt(q, "VisitTypeID");
    // Work without a staff member is left out of workValue too, so the total equals the sum of the
    // staff's own values and the shares handed out later add up to the whole.
    if (staffID <= 0) continue;
    const Currency price = WlCurr(q, "Price");
    workValue[visitType] += price;
    staffWork[{staffID, visitType}] += price;
    staffWorkTotal[staffID].first += price;
    staffWorkTotal[staffID].second += q.FieldByName(QStringLiteral("Minutes")).AsFloat();
  }
  // Written after the query is read through: it returns one row per visit type, and setting the
  // field straight from each would keep just the last type.
  for (const auto& [staffID, work] : staffWorkTotal)
    WriteStaffRow(s, staffID, [&] {
      SF(s, "作業売上").SetAsCurrency(work.first);
      // Minutes become a fraction of a day, the form WorkTimeText expects. With 480 minutes of
      // work and 9600 shop minutes the field gets 0.333, shown as 8:00, and 稼働率 gets 5.0. Without
      // shop minutes the rate stays empty instead of dividing by 0.
      SF(s, "仕事時間").SetAsFloat(work.second / 1440.0);
      if (shopMinutes > 0) SF(s, "稼働率").SetAsFloat(work.second / shopMinutes * 100.0);
    });

  // Main staff.
  OpenPeriod(q,
             QStringLiteral("SELECT V.StaffID, COUNT(*) AS CNT, SUM(V.TechSalesWithoutTax) AS Tech, "
                            "SUM(V.ItemSalesWithoutTax) AS Item, "
                            "SUM(CASE WHEN V.NamedStaffID IS NOT NULL AND V.NamedStaffID <> 0 THEN 1 ELSE 0 END) AS Named, "
                            "SUM(CASE WHEN V.NamedStaffID IS NOT NULL AND V.NamedStaffID <> 0 THEN V.TechSalesWithoutTax "
                            "ELSE 0 END) AS NamedTech, "
                            "SUM(CASE WHEN V.NamedStaffID IS NOT NULL AND V.NamedStaffID <> 0 THEN V.ItemSalesWithoutTax "
                            "ELSE 0 END) AS NamedItem, "
                            "SUM(CASE WHEN R.Sexuality = 1 THEN 1 ELSE 0 END) AS Female, "
                            "SUM(CASE WHEN V.IsShopCustomer = TRUE THEN 1 ELSE 0 END) AS ShopCnt "
                            "FROM \"Slip_V.db\" V, \"Slip_R.db\" R WHERE (V.ShopID = R.ShopID) AND (V.SlipID = R.SlipID) "
                            "AND (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) AND ") +
                 kNoClaim + QStringLiteral(" GROUP BY V.StaffID"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int staffID = WlInt(q, "StaffID");
    // Skipped before the values are read; WriteStaffRow would refuse the ID as well.
    if (staffID <= 0) continue;
    const int count = WlInt(q, "CNT"), named = WlInt(q, "Named"), female = WlInt(q, "Female");
    const Currency tech = WlCurr(q, "Tech"), item = WlCurr(q, "Item");
    const Currency namedTech = WlCurr(q, "NamedTech"), namedItem = WlCurr(q, "NamedItem");
    WriteStaffRow(s, staffID, [&] {
      SF(s, "総客数").SetAsInteger(count);
      SF(s, "総売上").SetAsCurrency(tech + item);
      SF(s, "主担技術").SetAsCurrency(tech);
      SF(s, "主担店販").SetAsCurrency(item);
      // The 指名 figures belong to the slip's main staff, by whom the query is grouped; NamedStaffID
      // merely decides whether a slip counts as named.
      SF(s, "指名客数").SetAsInteger(named);
      SF(s, "指名技術").SetAsCurrency(namedTech);
      SF(s, "指名店販").SetAsCurrency(namedItem);
      SF(s, "指名総売").SetAsCurrency(namedTech + namedItem);
      SF(s, "店舗客数").SetAsInteger(WlInt(q, "ShopCnt"));
      SF(s, "女性").SetAsInteger(female);
      // The query counts slips with Sexuality 1, and the rest of the count goes here: 30 slips
      // with 21 female give 9. A slip where the value is empty is therefore in this number.
      SF(s, "男性").SetAsInteger(count - female);
      // Technique and retail sales together per slip. Sales of 300,000 over 40 slips give 7,500;
      // with no slips, or no named ones, the average stays empty.
      if (count > 0) SF(s, "客単価").SetAsCurrency(Quotient(tech + item, count));
      if (named > 0) SF(s, "指名単価").SetAsCurrency(Quotient(namedTech + namedItem, named));
    });
  }

  // Technique sales credited in proportion to the work value: the technique sales of the visit
  // types that have works (K) are shared out by each staff member's work value over all of them
  // (V), every row getting its share (0 without work). A visit type without work value keeps its
  // technique sales with its main staff: shared out they would go to the staff of the other
  // visit types. Without any work value in the period 技術売上 stays empty.
  std::map<int, Currency> techByType;  // by visit type
  OpenPeriod(q,
             QStringLiteral("SELECT V.StaffID, V.VisitTypeID, SUM(V.TechSalesWithoutTax) AS Tech FROM \"Slip_V.db\" V "
                            "WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) "
                            "AND ") +
                 kNoClaim + QStringLiteral(" GROUP BY V.StaffID, V.VisitTypeID"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int staffID = WlInt(q, "StaffID"), visitType = WlInt(q, "VisitTypeID");
    // Must skip the same rows as the work query does. Sales without a staff member enter neither
    // the shared amount nor anybody's own.
    if (staffID <= 0) continue;
    techByType[visitType] += WlCurr(q, "Tech");
    staffTech[{staffID, visitType}] += WlCurr(q, "Tech");
  }
  // Looks the type up with find, since the index operator would add an empty entry for every type
  // asked about. A type whose works add up to 0 counts as having none.
  const auto hasWork = [&workValue](int visitType) {
    const auto found = workValue.find(visitType);
    return found != workValue.end() && found->second > Currency();
  };
  Currency sharedTech, totalWork;  // K and V over the visit types with works
  for (const auto& [visitType, value] : workValue)
    if (value > Currency()) totalWork += value;
  for (const auto& [visitType, tech] : techByType)
    if (hasWork(visitType)) sharedTech += tech;
  WorkValueTotal = totalWork;
  // An example: type 1 has technique sales of 90,000 and work value of 100,000, type 2 has sales
  // of 10,000 and no works. The share is 0.9, so work of 60,000 is credited 54,000 and work of
  // 40,000 gets 36,000, while the 10,000 stay with the main staff of type 2.
  if (totalWork > Currency()) {
    std::map<int, Currency> credited;  // by staff member
    // Naming the entry is enough to create it with amount 0, so staff without work get a 0 and not
    // an empty field. The IDs are collected before anything is written, because WriteStaffRow
    // edits and adds rows in the same set this loop walks through.
    for (s.First(); !s.Eof(); s.Next()) credited[s.FieldByName(QStringLiteral("ID")).AsInteger()];
    for (const auto& [key, tech] : staffTech)
      if (!hasWork(key.second)) credited[key.first] += tech;
    const double share = sharedTech / totalWork;
    // Works through staffWork by visit type and leaves out the types without value, as the total
    // behind the share does. The results go in through the map, so each row is written once with
    // its finished amount.
    for (const auto& [key, price] : staffWork)
      if (hasWork(key.second)) credited[key.first] += price * share;
    for (const auto& [staffID, amount] : credited)
      WriteStaffRow(s, staffID, [&, amount = amount] { SF(s, "技術売上").SetAsCurrency(amount); });
  }

  // Technique customers and the ratios of perm, colour and treatment.
  const QString techSlips = QStringLiteral(
      "FROM \"Slip_T.db\" T WHERE (T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (T.\"Date\" BETWEEN :START AND :END) "
      "AND EXISTS (SELECT V.SlipID FROM "
      "\"Slip_V.db\" V WHERE (V.ShopID = T.ShopID) AND (V.SlipID = T.SlipID) AND ") + kNoClaim + u')';
  // The inner DISTINCT counts a slip once per staff member however many technique lines it has: a
  // cut and a perm by one person are one customer, by two people one for each. techSlips ends
  // inside the subquery, and the bracket before S closes it.
  OpenPeriod(q, QStringLiteral("SELECT S.StaffID, COUNT(*) AS CNT FROM (SELECT DISTINCT T.StaffID, T.ShopID, T.SlipID ") +
                    techSlips + QStringLiteral(") S GROUP BY S.StaffID"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int count = WlInt(q, "CNT");
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] { SF(s, "技術客数").SetAsInteger(count); });
  }

  // Introductions.
  OpenPeriod(q,
             QStringLiteral("SELECT C.IntroducedStaffID AS StaffID, COUNT(*) AS CNT FROM \"Slip_R.db\" R, \"Customer.db\" C "
                            "WHERE (R.ShopID = C.ShopID) AND (R.CustomerID = C.CustomerID) AND (R.CustomerTypeID = 1) "
                            "AND (C.IntroducedType > 0) AND (R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                            "AND (R.\"Date\" BETWEEN :START AND :END) GROUP BY C.IntroducedStaffID"),
             StartShopID, EndShopID, Start, End);
  // Counted for the staff member recorded as the introducer, who need not be on the slip, so this
  // pass can add a row for someone without sales.
  for (; !q.Eof(); q.Next()) {
    const int count = WlInt(q, "CNT");
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] { SF(s, "紹介客数").SetAsInteger(count); });
  }

  // Customer types.
  OpenPeriod(q,
             QStringLiteral("SELECT V.StaffID, V.CustomerTypeID, COUNT(*) AS CNT, "
                            "SUM(V.TechSalesWithoutTax) + SUM(V.ItemSalesWithoutTax) AS Sales FROM \"Slip_V.db\" V "
                            "WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) AND ") +
                 kNoClaim + QStringLiteral(" GROUP BY V.StaffID, V.CustomerTypeID"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int count = WlInt(q, "CNT"), type = WlInt(q, "CustomerTypeID");
    const Currency sales = WlCurr(q, "Sales");
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] {
      const char* counts[] = {"新規客数", "再来客数", "固定客数"};
      const char* amounts[] = {"新規売上", "再来売上", "固定売上"};
      // Leaves the lambda only: the row is still posted, just without a change. Types 1 to 3 index
      // the two name lists, so type 2 writes 再来客数 and 再来売上.
      if (type < 1 || type > 3) return;
      SF(s, counts[type - 1]).SetAsInteger(count);
      SF(s, amounts[type - 1]).SetAsCurrency(sales);
    });
  }

  // Approaches: technique (type 0) and retail (every other type, added up).
  OpenPeriod(q,
             QStringLiteral("SELECT A.StaffID, CASE WHEN A.ItemType = 0 THEN 0 ELSE 1 END AS Kind, "
                            "SUM(A.ApCount) AS CNT, SUM(A.ApSales) AS Sales FROM \"Slip_Ap.db\" A "
                            "WHERE (A.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (A.\"Date\" BETWEEN :START AND :END) "
                            "GROUP BY A.StaffID, CASE WHEN A.ItemType = 0 THEN 0 ELSE 1 END"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int count = WlInt(q, "CNT");
    const Currency sales = WlCurr(q, "Sales");
    const bool tech = WlInt(q, "Kind") == 0;
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] {
      // The SQL folds the item types into two kinds, so each field is set once per staff member.
      // Grouping by ItemType itself would make the retail types overwrite each other.
      SF(s, tech ? "技術AP数" : "商品AP数").SetAsInteger(count);
      SF(s, tech ? "技術AP売" : "商品AP売").SetAsCurrency(sales);
    });
  }

  // Ratios per large category of the technique slips.
  OpenPeriod(q,
             QStringLiteral("SELECT S.StaffID, S.LargeCategoryID, COUNT(*) AS CNT FROM "
                            "(SELECT DISTINCT T.StaffID, T.LargeCategoryID, T.ShopID, T.SlipID ") +
                 techSlips + QStringLiteral(") S GROUP BY S.StaffID, S.LargeCategoryID"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int staffID = WlInt(q, "StaffID"), category = WlInt(q, "LargeCategoryID"), count = WlInt(q, "CNT");
    if (staffID <= 0) continue;
    WriteStaffRow(s, staffID, [&] {
      // Read back from the row, so the technique customers pass must have run before. Both use the
      // same slips, which keeps a category's count within this number and its ratio at 100 or
      // less.
      const int techCustomers = SF(s, "技術客数").AsInteger();
      if (techCustomers <= 0) return;
      const char* field = category == 3 ? "パーマ比率" : category == 2 ? "カラー比率" : category == 4 ? "トリートメント比率" : nullptr;
      if (field) SF(s, field).SetAsFloat(double(count) / techCustomers * 100.0);
      // Worked out again after each category, so the last one leaves the full sum; ratios not yet
      // written count as 0. With 20 technique customers, 8 with perm and 5 with colour give 40 and
      // 25, and the factor ends at 65. A slip with several categories counts in each, so it can
      // pass 100.
      SF(s, "特殊係数").SetAsFloat(SF(s, "パーマ比率").AsFloat() + SF(s, "カラー比率").AsFloat() +
                                  SF(s, "トリートメント比率").AsFloat());
    });
  }

  // Claims.
  OpenPeriod(q,
             QStringLiteral("SELECT V.StaffID, COUNT(*) AS CNT FROM \"Slip_V.db\" V "
                            "WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) "
                            "AND (V.IsClaim = TRUE) GROUP BY V.StaffID"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int count = WlInt(q, "CNT");
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] { SF(s, "クレーム数").SetAsInteger(count); });
  }

  // Daily values by group (each group its own field, whatever its caption).
  OpenPeriod(q,
             QStringLiteral("SELECT D.StaffID, D.ItemID, SUM(D.Value_Integer) AS Amount FROM \"D_Staff_V.db\" D "
                            "WHERE (D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (D.\"Date\" BETWEEN :START AND :END) "
                            "GROUP BY D.StaffID, D.ItemID"),
             StartShopID, EndShopID, Start, End);
  for (; !q.Eof(); q.Next()) {
    const int itemID = WlInt(q, "ItemID"), amount = WlInt(q, "Amount");
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] {
      for (int i = 0; i < FItemGroups->Count(); ++i) {
        const TVesmarValueItemGroup* group = FItemGroups->GetItem(i);
        // The loop goes on after a match, so an item that belongs to two groups is added to both.
        if (!group->HasItem(itemID)) continue;
        TField& f = s.FieldByName(GroupFieldName(group->ID()));
        // Added and not set, because the query returns one row per item and a group may hold
        // several: items with 4 and 2 leave 6 in the group's field.
        f.SetAsInteger(f.AsInteger() + amount);
      }
    });
  }

  // Returns within the spans of the settings.
  BuildReturnTables(StartShopID, EndShopID, Start, End);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT R.StaffID, COUNT(*) AS CNT FROM \"~O2_R_03.db\" R "
                              "WHERE (R.Span <= :DAYS) GROUP BY R.StaffID"));
  // A slip without an earlier visit has a NULL Span, fails the comparison and is not counted. With
  // ReturnDays at 90, a span of 60 counts and one of 120 does not.
  q.ParamByName(QStringLiteral("DAYS")).SetAsInteger(env.ReturnDays);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int count = WlInt(q, "CNT");
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] { SF(s, "再来数").SetAsInteger(count); });
  }
  q.Close();
  // These sales go to the staff of the earlier visit, LastStaffID, and are the sales of that
  // visit, while 再来数 above counts for the staff of the later one. The span has its own limit,
  // ReturnSalesDays.
  q.SetSQLText(QStringLiteral("SELECT R.LastStaffID AS StaffID, SUM(R.LastTechSales) AS Sales FROM \"~O2_R_04.db\" R "
                              "WHERE (R.Span <= :DAYS) GROUP BY R.LastStaffID"));
  q.ParamByName(QStringLiteral("DAYS")).SetAsInteger(env.ReturnSalesDays);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    // Rounded once on the sum, so fractions of single slips don't build up.
    const Currency sales = RoundCurrencyToYen(WlCurr(q, "Sales"));
    WriteStaffRow(s, WlInt(q, "StaffID"), [&] { SF(s, "総再来売上").SetAsCurrency(sales); });
  }
  q.Close();

  // The return rate of the month ReturnMonths before the period's last month.
  {
    // Going to the first of the month before counting back gives ReturnRateMonth a fixed day: a
    // period ending in June with ReturnMonths 3 gives the first of March.
    const TDateTime month = IncMonth(StartOfTheMonth(End), -env.ReturnMonths);
    ReturnRateMonth = month;
    ReturnRateCustomers = 0;
    // One shop: the customers of that shop; a range of shops: all shops.
    const int rateShop = StartShopID == EndShopID ? StartShopID : 0;
    TQuery& rates = GetDModuleReturnRate()->GetReturnRateByStaff(static_cast<uint16_t>(YearOf(month)),
                                                                  static_cast<uint16_t>(MonthOf(month)), 0, 120, 0,
                                                                  rateShop, 0);
    TDataSetCloser rateCloser(rates);
    rates.Open();
    for (; !rates.Eof(); rates.Next()) {
      const int customers = WlInt(rates, "CustomerCount"), returns = WlInt(rates, "ReturnCount");
      // Guards the division below. The customers are added to the total before WriteStaffRow looks
      // at the ID, so a group without a staff member still counts in ReturnRateCustomers.
      if (customers <= 0) continue;
      ReturnRateCustomers += customers;
      WriteStaffRow(s, WlInt(rates, "StaffID"),
                    [&] { SF(s, "再来率").SetAsFloat(double(returns) / customers * 100.0); });
    }
  }

  // Names of the rows the staff list did not give.
  for (s.First(); !s.Eof(); s.Next()) {
    // Rows added by the later passes have just an ID so far, for example staff of another shop or
    // with a Status the first query leaves out.
    if (!SF(s, "担当者").AsString().trimmed().isEmpty()) continue;
    const int staffID = SF(s, "ID").AsInteger();
    const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
    s.Edit();
    // A staff member not found in the list, or a missing list, shows the ID as the name, so the
    // row can still be told apart.
    SF(s, "担当者").SetAsString(staff ? staff->GetFullName() : QString::number(staffID));
    try {
      s.Post();
    } catch (const std::exception&) {
      s.Cancel();
    }
  }
  s.First();
}
