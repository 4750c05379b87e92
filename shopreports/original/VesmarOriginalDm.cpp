/*
 * Builds the per-staff totals of a sheet in an in-memory result set, adding one source after
 * another to rows keyed by staff ID. The active staff come first, then one combined read of the
 * slips, the retail lines and the return rates; a last pass derives names and totals. The steps
 * share the current row of that set: a row is put into edit state, filled and posted before the
 * next one is looked up. Their order matters, because later steps divide by counts that earlier
 * ones stored.
 */
#include "shopreports/original/VesmarOriginalDm.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarOriginalSheet.h"

namespace {

// The fields of the Melrin staff totals, in grid order.
const QString kID = QStringLiteral("ID");
const QString kName = QStringLiteral("担当者");
const QString kTechCount = QStringLiteral("総客数");
const QString kNamedCount = QStringLiteral("指名客数");
const QString kTechSales = QStringLiteral("技術売上");
const QString kItemSales = QStringLiteral("店販売上");
const QString kTechUnit = QStringLiteral("技術客単価");
const QString kTotalUnit = QStringLiteral("総客単価");
const QString kNamedSales = QStringLiteral("指名売上");
const QString kTotalSales = QStringLiteral("総売上");
const QString kItemCount = QStringLiteral("店販客数");
const QString kItemRatio = QStringLiteral("店販客比率");
const QString kNamedItemCount = QStringLiteral("指名店販客数");
const QString kNamedItemRatio = QStringLiteral("指名店販客比率");
const QString kNewReturn = QStringLiteral("新規再来率");
const QString kReturnFixed = QStringLiteral("再来固定率");
const QString kFixedReturn = QStringLiteral("固定再来率");
const QString kLeafCount = QStringLiteral("リーフ来店客数");
const QString kIntroCount = QStringLiteral("紹介客数");
const QString kAllCount = QStringLiteral("全客数");

// Shown as the grid shows small integers and rates: an empty value as 0.
void ShowAs(TField& field, const QString& format) {
  // The format is captured by value because the handler outlives this call and runs each time the
  // field's text is asked for.
  field.OnGetText = [format](TField& f, QString& text, bool) { text = FormatFloat(format, f.AsFloat()); };
}

}  // namespace

TDModuleOriginal::TDModuleOriginal()
    : CDSStaff_Melrin(AddComponent<TMemDataSet>(QStringLiteral("CDSStaff_Melrin"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableTool(AddComponent<TTable>(QStringLiteral("TableTool"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      QueryAnalyze(AddComponent<TQuery>(QStringLiteral("QueryAnalyze"))),
      QueryAnalyze2(AddComponent<TQuery>(QStringLiteral("QueryAnalyze2"))),
      QueryAnalyze3(AddComponent<TQuery>(QStringLiteral("QueryAnalyze3"))),
      TableRanking_Crew(AddComponent<TTable>(QStringLiteral("TableRanking_Crew"))) {
  BMTool.Mode = TBatchMode::batCopy;
  BMTool.Source = &QueryTool;
  BMTool.Destination = &TableTool;
  TableRanking_Crew.SetTableName(QStringLiteral("~Ranking_Crew.db"));

  // Pointers to the names keep the table free of string copies. The order here is the order in
  // which the fields are defined.
  const std::pair<const QString*, TFieldType> fields[] = {
      {&kID, TFieldType::ftSmallint},          {&kName, TFieldType::ftString},
      {&kTechCount, TFieldType::ftInteger},    {&kNamedCount, TFieldType::ftInteger},
      {&kTechSales, TFieldType::ftCurrency},   {&kItemSales, TFieldType::ftCurrency},
      {&kTechUnit, TFieldType::ftCurrency},    {&kTotalUnit, TFieldType::ftCurrency},
      {&kNamedSales, TFieldType::ftCurrency},  {&kTotalSales, TFieldType::ftCurrency},
      {&kItemCount, TFieldType::ftInteger},    {&kItemRatio, TFieldType::ftFloat},
      {&kNamedItemCount, TFieldType::ftInteger}, {&kNamedItemRatio, TFieldType::ftFloat},
      {&kNewReturn, TFieldType::ftFloat},      {&kReturnFixed, TFieldType::ftFloat},
      {&kFixedReturn, TFieldType::ftFloat},    {&kLeafCount, TFieldType::ftInteger},
      {&kIntroCount, TFieldType::ftInteger},   {&kAllCount, TFieldType::ftInteger},
  };
  // Only the name field needs a length, 40; the other types have a fixed size and pass 0.
  for (const auto& [name, type] : fields) CDSStaff_Melrin.AddFieldDef(*name, type, *name == kName ? 40 : 0);
}

TDModuleOriginal* GetDModuleOriginal() { return GetDataModuleInstance<TDModuleOriginal>(); }

// Works on the whole date, so the year follows the month: a period ending 31 January 2005 moved
// back 3 months gives year 2004, month 10.
void TDModuleOriginal::StaffReturnRateMonth(TDateTime endDate, int monthsBack, int& year, int& month) {
  const TDateTime at = IncMonth(endDate, -monthsBack);
  year = YearOf(at);
  month = MonthOf(at);
}

// ---- the Melrin staff totals ------------------------------------------------------------------

void TDModuleOriginal::ResetStaffResultSet() {
  // The reset has to come first, since the display handlers below are attached to the fields it
  // leaves in place.
  ResetResultSet(CDSStaff_Melrin);
  // The key stays unique, but the rows keep the order in which they were added.
  CDSStaff_Melrin.SetIndexFieldNames(QString());
  // The counts show as small integers do (thousands separated, empty as 0), the rates with
  // one decimal and the percent sign; the two retail counts as plain digits.
  for (const QString* name : {&kTechCount, &kNamedCount, &kLeafCount, &kIntroCount})
    ShowAs(CDSStaff_Melrin.FieldByName(*name), QStringLiteral(",0"));
  // These values are stored already multiplied by 100, so 3 of 12 is held as 25 and shown as
  // 25.0%.
  for (const QString* name : {&kItemRatio, &kNamedItemRatio, &kNewReturn, &kReturnFixed, &kFixedReturn})
    ShowAs(CDSStaff_Melrin.FieldByName(*name), QStringLiteral(",0.0%"));
  // Hidden, not dropped: the build still reads it as the divisor of the retail ratio and of the
  // spend per slip.
  CDSStaff_Melrin.FieldByName(kAllCount).Visible = false;
}

// Leaves the row in edit or insert state, so the caller must end with PostStaffRow before it moves
// to another row.
void TDModuleOriginal::FindOrAddStaff(int staffID) { EditOrAppendByID(CDSStaff_Melrin, staffID); }

void TDModuleOriginal::PostStaffRow() {
  // The cancel takes the set out of edit state so the next lookup starts clean. Only the values of
  // the failing step are lost: what earlier steps posted stays, and a new row that failed can be
  // appended again by a later step.
  try {
    CDSStaff_Melrin.Post();
  } catch (const std::exception& e) {
    CDSStaff_Melrin.Cancel();
    AddErrorLogLine(QStringLiteral(" [TDModuleOriginal.BuildStaffTotals] ") + ErrorLogText(e));
  }
}

// Reads the range from the members, so BuildStaffTotals must have stored it first. The fill
// function may write to the staff row but must not move QueryTotal, which this loop is walking.
void TDModuleOriginal::EachStaffRow(const QString& sql, const std::function<void(TQuery&)>& bind,
                                    const std::function<void(TQuery& row)>& fill) {
  TDataSetCloser closer(QueryTotal);
  QueryTotal.Close();
  QueryTotal.SetSQLText(sql);
  SetSheetRangeParams(QueryTotal, FStartShopID, FEndShopID, FStartDate, FEndDate);
  // Runs after the range parameters and before the open, the one point where a statement's further
  // parameters can be set; an empty function is skipped.
  if (bind) bind(QueryTotal);
  QueryTotal.Open();
  // Looked up once: the field object follows the cursor, so it gives the current row's value on
  // every turn.
  TField& staff = QueryTotal.FieldByName(QStringLiteral("StaffID"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const int staffID = staff.AsInteger();
    if (staffID <= 0) continue;
    FindOrAddStaff(staffID);
    fill(QueryTotal);
    PostStaffRow();
  }
}

void TDModuleOriginal::BuildStaffTotals(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate) {
  FStartShopID = startShopID;
  FEndShopID = endShopID;
  FStartDate = startDate;
  FEndDate = endDate;
  TMemDataSet& cds = CDSStaff_Melrin;
  ResetStaffResultSet();
  const auto field = [&cds](const QString& name) -> TField& { return cds.FieldByName(name); };
  const auto value = [](TQuery& q, const char* name) -> TField& { return q.FieldByName(QString::fromLatin1(name)); };

  // The active staff of the shop range.
  {
    // The block ends the use of QueryTotal here, as EachStaffRow needs the same query again
    // further down.
    TDataSetCloser closer(QueryTotal);
    QueryTotal.Close();
    QueryTotal.SetSQLText(QStringLiteral(
        "SELECT S.StaffID, S.FamilyName, S.FirstName FROM \"Staff.db\" S "
        "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (S.Status = 0 OR S.Status IS NULL) "
        "AND (S.StaffID > 0) ORDER BY S.StaffID"));
    SetSheetRangeParams(QueryTotal, startShopID, endShopID, startDate, endDate);
    QueryTotal.Open();
    for (; !QueryTotal.Eof(); QueryTotal.Next()) {
      cds.Append();
      field(kID).SetAsInteger(value(QueryTotal, "StaffID").AsInteger());
      field(kName).SetAsString(value(QueryTotal, "FamilyName").AsString() + u' ' +
                               value(QueryTotal, "FirstName").AsString());
      PostStaffRow();
    }
  }

  // The slips of the range and period in one pass (the slip table is the build's largest
  // read): per staff member the sales (claims included), the technical and the retail visits
  // and the leaf visits; then the introductions by introducer. A step's fields are set only
  // for the members it has rows for (technical visits, retail visits and leaf visits each
  // need one at least), as a statement of each would give them.
  const auto slips = Session()->SelectRows(
      QStringLiteral(
          "WITH P AS MATERIALIZED (SELECT R.StaffID, R.NamedStaffID, R.IntroducedStaffID, R.TechSalesWithoutTax AS TS, "
          "R.TechCount, R.ItemCount, R.ReasonID, (R.IsClaim IS NULL OR R.IsClaim = 0) AS NC FROM Slip_R R "
          "WHERE R.ShopID BETWEEN ?1 AND ?2 AND R.\"Date\" BETWEEN ?3 AND ?4) "
          "SELECT 0, StaffID, SUM(NC), SUM(TS), SUM(CASE WHEN NamedStaffID <> 0 THEN TS ELSE 0 END), "
          "SUM(NC AND TechCount > 0), SUM(NC AND TechCount > 0 AND NamedStaffID <> 0), SUM(NC AND ItemCount > 0), "
          "SUM(NC AND ItemCount > 0 AND NamedStaffID <> 0), SUM(ReasonID = ?5) FROM P GROUP BY StaffID "
          "UNION ALL SELECT 1, IntroducedStaffID, COUNT(*), 0, 0, 0, 0, 0, 0, 0 FROM P GROUP BY IntroducedStaffID "
          "ORDER BY 1, 2"),
      {startShopID, endShopID, startDate, endDate, Environment->Original_Melrin.LeafReasonID});
  // Column 0 tells the two kinds apart: 0 is a member's slip sums, 1 an introducer's count, and
  // the sort puts all of kind 0 first. Column 2 differs by kind: the non-claim slips for 0, every
  // slip including claims for 1. Slips without a staff ID form a group whose ID reads as 0 and is
  // skipped.
  for (const auto& row : slips) {
    const int staffID = row[1].toInt();
    if (staffID <= 0) continue;
    FindOrAddStaff(staffID);
    if (row[0].toInt() == 1) {
      field(kIntroCount).SetAsInteger(row[2].toInt());
      PostStaffRow();
      continue;
    }
    // Stored even when it is 0, as for a member whose slips are all claims; the divisions below
    // test for that.
    field(kAllCount).SetAsInteger(row[2].toInt());
    field(kTechSales).SetAsCurrency(Currency(row[3].toDouble()));
    field(kNamedSales).SetAsCurrency(Currency(row[4].toDouble()));
    if (const int techCnt = row[5].toInt(); techCnt > 0) {
      field(kNamedCount).SetAsInteger(row[6].toInt());
      field(kTechCount).SetAsInteger(techCnt);
      // The sales include claims but the divisor does not: technical slips of 6,000 and 4,000 with
      // a claim of -1,000 give 9,000 / 2 = 4,500.
      field(kTechUnit).SetAsCurrency(field(kTechSales).AsCurrency() / double(techCnt));
    }
    if (row[7].toInt() > 0) {
      const int namedItems = row[8].toInt();
      field(kNamedItemCount).SetAsInteger(namedItems);
      // Set just above only if there were technical visits; otherwise it reads as 0 and the ratio
      // stays empty. With 3 named retail visits and 12 named technical visits the ratio is 25.
      const int named = field(kNamedCount).AsInteger();
      if (named > 0) field(kNamedItemRatio).SetAsFloat(double(namedItems) / named * 100);
    }
    if (const int leaf = row[9].toInt(); leaf > 0) field(kLeafCount).SetAsInteger(leaf);
    PostStaffRow();
  }

  // Retail lines. A slip is one slip of its shop: slip numbers of two shops may be equal.
  EachStaffRow(QStringLiteral("SELECT A.StaffID, COUNT(A.SlipID) AS CustCNT, SUM(A.ApSales) AS ApSales FROM "
                              "(SELECT P.StaffID, P.ShopID, P.SlipID, SUM(P.ApSales) AS ApSales FROM \"Slip_AP.db\" P "
                              "WHERE (P.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (P.\"Date\" BETWEEN :START AND :END) "
                              "AND (P.ItemType = 1) GROUP BY P.StaffID, P.ShopID, P.SlipID) A GROUP BY A.StaffID"),
               {}, [&](TQuery& q) {
                 // The inner grouping leaves one row per shop and slip, so this counts slips, not
                 // lines: two lines on slip 12 of shop 1 and one on slip 12 of shop 2 make 2.
                 const int customers = value(q, "CustCNT").AsInteger();
                 field(kItemSales).SetAsCurrency(value(q, "ApSales").AsCurrency());
                 field(kItemCount).SetAsInteger(customers);
                 // Comes from the slip pass, which must run before this. The two counts have
                 // different sources, so the ratio is not capped: 5 retail slips against 4 own
                 // slips give 125.
                 const int all = field(kAllCount).AsInteger();
                 if (all > 0) field(kItemRatio).SetAsFloat(double(customers) / all * 100);
               });

  // Return rates of the month the return window has passed for, over every shop.
  StaffReturnRateMonth(endDate, Environment->Salary.DecMonthsForReturnRate, FReturnYear, FReturnMonth);
  // Uses the year and month set by the call above.
  FillStaffReturnRates();

  // Names of the rows the staff list did not give, the totals and the spend per slip.
  for (cds.First(); !cds.Eof(); cds.Next()) {
    // Posting cannot move a row during this walk, because the set is kept in insertion order and
    // not sorted by a field.
    cds.Edit();
    // Trimmed because a staff record with both names empty was stored as a single space, which
    // must count as no name too.
    if (field(kName).AsString().trimmed().isEmpty()) {
      const int staffID = field(kID).AsInteger();
      const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
      field(kName).SetAsString(staff ? staff->GetFullName() : QString::number(staffID));
    }
    // Empty amounts add as 0, so a member with return rates only gets a total of 0, while the
    // spend per slip stays empty.
    const Currency total = field(kTechSales).AsCurrency() + field(kItemSales).AsCurrency();
    field(kTotalSales).SetAsCurrency(total);
    const int all = field(kAllCount).AsInteger();
    if (all > 0) field(kTotalUnit).SetAsCurrency(total / double(all));
    PostStaffRow();
  }
  cds.First();
}

void TDModuleOriginal::FillStaffReturnRates() {
  FReturnCustomers = 0;
  // Indexed directly by customer type; slot 0 is a placeholder, so the types requested below must
  // stay within 1 to 3.
  const QString* const rateFields[] = {nullptr, &kNewReturn, &kReturnFixed, &kFixedReturn};
  // The month's visits are gathered once for the three customer types.
  GetDModuleReturnRate()->ReadReturnRatesByStaff(
      uint16_t(FReturnYear), uint16_t(FReturnMonth), {1, 2, 3}, Environment->Salary.DaysOfReturnRate,
      Environment->Salary.VisitTypeOfReturnRate, 0, 1, [&](int customerTypeID, TQuery& query) {
        TField& staff = query.FieldByName(QStringLiteral("StaffID"));
        TField& visits = query.FieldByName(QStringLiteral("CustomerCount"));
        TField& returns = query.FieldByName(QStringLiteral("ReturnCount"));
        TField& rate = CDSStaff_Melrin.FieldByName(*rateFields[customerTypeID]);
        // Starts at the query's current row without rewinding, so the reader must hand it over
        // open and on its first row.
        for (; !query.Eof(); query.Next()) {
          const int staffID = staff.AsInteger();
          if (staffID <= 0) continue;
          FindOrAddStaff(staffID);
          const int customers = visits.AsInteger();
          // 7 returns of 20 visits give 35. With no visits the rate stays empty, though the staff
          // row has been made by then.
          if (customers > 0) rate.SetAsFloat(double(returns.AsInteger()) / customers * 100);
          if (customers > 0) FReturnCustomers += customers;
          PostStaffRow();
        }
      });
}
