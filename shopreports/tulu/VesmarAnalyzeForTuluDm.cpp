/*
 * Builds a staff results table in memory from the slip tables and can write a dataset out as an
 * XML data packet. BuildStaffTotal first saves the approach sales per slip in a work table, then
 * creates one record per staff member and lets a series of grouped queries fill in its fields.
 * Later steps add category counts, approach sales, shares, the return rate and names to those
 * records, so they depend on the earlier ones having run. The steps share CDSStaff and its current
 * record, which the small field helper reads and writes.
 */
#include "shopreports/tulu/VesmarAnalyzeForTuluDm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarReturnRateDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarOriginalSheet.h"

#include <QSaveFile>

#include <map>

namespace {

// kSalesSql spells this table name out in its join, so the two must be changed together.
const QString kApSlip = QStringLiteral("~ApSlip.db");

// A visit whose claim flag is empty (rows older than the flag) is no claim, as in the analyses.
const QString kTuluNoClaim = QStringLiteral("(V.IsClaim IS NULL OR V.IsClaim = FALSE)");

struct TTuluField {
  const char* Name;
  TFieldType Type;
  int Size;
};

// The order here is the column order of CDSStaff. BuildStaffTotal finds the fields by these names,
// so a renamed entry must be renamed there as well. Size matters for the string field; the others
// leave it at 0.
const TTuluField kTuluFields[] = {
    {"ID", TFieldType::ftSmallint, 0},       {"担当者", TFieldType::ftString, 40},
    {"総客数", TFieldType::ftSmallint, 0},   {"技術客数", TFieldType::ftSmallint, 0},
    {"新規", TFieldType::ftSmallint, 0},     {"PH", TFieldType::ftSmallint, 0},
    {"P", TFieldType::ftSmallint, 0},        {"H", TFieldType::ftSmallint, 0},
    {"HH", TFieldType::ftSmallint, 0},       {"T", TFieldType::ftSmallint, 0},
    {"P%", TFieldType::ftFloat, 0},          {"H%", TFieldType::ftFloat, 0},
    {"T%", TFieldType::ftFloat, 0},          {"主担技術", TFieldType::ftCurrency, 0},
    {"主担店販", TFieldType::ftCurrency, 0}, {"主担指名", TFieldType::ftCurrency, 0},
    {"技術売上", TFieldType::ftCurrency, 0}, {"店販売上", TFieldType::ftCurrency, 0},
    {"商品AP数", TFieldType::ftSmallint, 0}, {"商品AP売", TFieldType::ftCurrency, 0},
    {"総売上", TFieldType::ftCurrency, 0},   {"客単価", TFieldType::ftCurrency, 0},
    {"指名客数", TFieldType::ftSmallint, 0}, {"指名売上", TFieldType::ftCurrency, 0},
    {"店舗客数", TFieldType::ftSmallint, 0}, {"紹介客数", TFieldType::ftSmallint, 0},
    {"店販客数", TFieldType::ftSmallint, 0}, {"店販客率", TFieldType::ftFloat, 0},
    {"男性", TFieldType::ftSmallint, 0},     {"女性", TFieldType::ftSmallint, 0},
    {"再来率", TFieldType::ftFloat, 0},
};

// The slip queries of the build, each grouped by the staff member it credits.
const QString kMainSql = QStringLiteral(
    "SELECT V.StaffID, COUNT(V.SlipID) AS CustomerCount, "
    "SUM(CASE WHEN V.CustomerTypeID IS NOT NULL AND V.CustomerTypeID <> 1 THEN 1 ELSE 0 END) AS RetCount, "
    "SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) AS ItemSales, "
    "COUNT(V.NamedStaffID) AS NamedCount, "
    "SUM(CASE WHEN V.NamedStaffID IS NOT NULL THEN V.TechSalesWithoutTax ELSE 0 END) AS NamedSales, "
    "SUM(R.Sexuality) AS FemaleCount, "
    "SUM(CASE WHEN V.IsShopCustomer = TRUE THEN 1 ELSE 0 END) AS ShopCustomerCount "
    "FROM \"Slip_V.db\" V INNER JOIN \"Slip_R.db\" R ON (V.ShopID = R.ShopID AND V.SlipID = R.SlipID) "
    "WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) AND %1 "
    "GROUP BY V.StaffID");
// The line tables are found by their date: the shop bound stays a filter (as a key it would
// walk every line of the shops, of every date).
const QString kLineCustomerSql = QStringLiteral(
    "SELECT T.StaffID, COUNT(DISTINCT T.SlipID) AS CNT "
    "FROM %1 T INNER JOIN \"Slip_V.db\" V ON (T.ShopID = V.ShopID AND T.SlipID = V.SlipID) "
    "WHERE (+T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND %2 AND (T.\"Date\" BETWEEN :START AND :END) "
    "GROUP BY T.StaffID");
// Placeholders: %1 the sales column, %2 the point column, %3 the item type of the approach sales,
// %4 the claim condition, %5 an optional further condition. The outer join keeps slips without
// approach sales. The work table is grouped by the same four values the join tests, so a slip row
// meets at most one approach row and its sales are not summed twice.
const QString kSalesSql = QStringLiteral(
    "SELECT V.StaffID, SUM(V.%1) AS Total, SUM(A.TotalTechAP) AS TotalAP, SUM(V.%2) AS PointOff "
    "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"~ApSlip.db\" A ON (V.ShopID = A.ShopID AND V.SlipID = A.SlipID "
    "AND V.VisitTypeID = A.VisitTypeID AND A.ItemType = %3) "
    "WHERE (V.\"Date\" BETWEEN :START AND :END) AND (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND %4%5 "
    "GROUP BY V.StaffID");
// Counts slips of customer type 1, the type kMainSql leaves out of its returning customers, whose
// customer record has an IntroducedType above 0.
const QString kIntroducedSql = QStringLiteral(
    "SELECT V.StaffID, COUNT(C.CustomerID) AS IntroduceCount "
    "FROM \"Slip_V.db\" V, \"Slip_R.db\" R, \"Customer.db\" C "
    "WHERE (V.ShopID = R.ShopID) AND (V.SlipID = R.SlipID) AND (R.ShopID = C.ShopID) "
    "AND (R.CustomerID = C.CustomerID) AND (V.CustomerTypeID = 1) "
    "AND (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) AND %1 "
    "AND (C.IntroducedType > 0) GROUP BY V.StaffID");

int RoundedCount(double value) { return static_cast<int>(Round(value)); }

}  // namespace

TDModuleAnalyzeForTulu::TDModuleAnalyzeForTulu()
    : QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      QueryApTotal(AddComponent<TQuery>(QStringLiteral("QueryApTotal"))),
      TableApSlip(AddComponent<TTable>(QStringLiteral("TableApSlip"))),
      QueryNamedAp(AddComponent<TQuery>(QStringLiteral("QueryNamedAp"))),
      CDSStaff(AddComponent<TMemDataSet>(QStringLiteral("CDSStaff"))),
      FCategories(std::make_unique<TNumberedList>(false)) {
  // The batch move keeps the addresses of this module's own query and table, so both must live as
  // long as it does.
  BMApSlip.Mode = TBatchMode::batCopy;
  BMApSlip.Source = &QueryApTotal;
  BMApSlip.Destination = &TableApSlip;
  // FCategories is filled once, here in the constructor, and a category list that is null at that
  // moment is passed over. BuildStaffTotal later uses it as the category side of the approach
  // table.
  for (const TTuluField& f : kTuluFields) CDSStaff.AddFieldDef(QString::fromUtf8(f.Name), f.Type, f.Size);
  // Technique categories first, then retail ones; a retail category may share a technique
  // category's ID, so the list holds them by reference without the ID check.
  for (TVesmarCategoryList* list : {TechCategoryList, ItemCategoryList})
    if (list)
      for (TVesmarCategory* c : *list) FCategories->Insert(FCategories->Count(), c);
}

// Defined here because the header only forward-declares TNumberedList, and unique_ptr needs the
// complete type to delete it.
TDModuleAnalyzeForTulu::~TDModuleAnalyzeForTulu() = default;

QString TuluAnalysisItemsMessage(int count) {
  return QStringLiteral("スタッフ別成績一覧には分析項目が%1件必要です（登録されているのは%2件です）。"
                        "「集計と分析」の分析項目の設定で項目を登録してから表示してください。")
      .arg(TuluAnalysisItemsNeeded)
      .arg(count);
}

TDModuleAnalyzeForTulu* GetDModuleAnalyzeForTulu() { return GetDataModuleInstance<TDModuleAnalyzeForTulu>(); }

void TDModuleAnalyzeForTulu::BuildStaffTotal(int startShopID, int endShopID, TDateTime startDate,
                                             TDateTime endDate) {
  const TOriginal_1Env settings = Environment ? Environment->Original_1 : TOriginal_1Env{4, 1, false};
  // Binds the shop range and period of a query. It is passed to CopyToWorkTable and called after
  // SetSQLText elsewhere, so each SQL text used with it carries the same four parameters.
  const auto range = [=](TQuery& q) { SetSheetRangeParams(q, startShopID, endShopID, startDate, endDate); };
  TMemDataSet& cds = CDSStaff;
  // Gives a field of the current CDSStaff record, so what it reads or writes depends on where the
  // last Locate, Append or Next left the cursor.
  const auto field = [&cds](const char* name) -> TField& { return cds.FieldByName(QString::fromUtf8(name)); };

  // The large-category counts read the analysis list's entries 1 to 5 by position: with fewer
  // than six entries nothing is built.
  TLargeCategoryAnalyzeItemList emptyItems(false);
  // A null list is treated as an empty one, so the check below raises the message with a count of
  // 0. This happens before CDSStaff is reset, which leaves the records of the previous build in
  // place.
  TLargeCategoryAnalyzeItemList* items = LargeCategoryAnalyzeItemList ? LargeCategoryAnalyzeItemList : &emptyItems;
  if (items->Count() < TuluAnalysisItemsNeeded) throw Exception(TuluAnalysisItemsMessage(items->Count()));

  // 1. The approach sales of every slip of the period.
  CopyToWorkTable(QueryApTotal, TableApSlip, BMApSlip, kApSlip,
                  QStringLiteral("SELECT A.ShopID, A.SlipID, A.VisitTypeID, A.ItemType, SUM(A.ApSales) AS TotalTechAP "
                                 "FROM \"Slip_AP.db\" A WHERE (+A.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "AND (A.\"Date\" BETWEEN :START AND :END) "
                                 "GROUP BY A.ShopID, A.SlipID, A.VisitTypeID, A.ItemType"),
                  range);

  // 2./3. The named approach sales per named staff member, read once for the look-ups.
  ResetResultSet(CDSStaff);
  std::map<int, Currency> namedAp;
  {
    TDataSetCloser closer(QueryNamedAp);
    QueryNamedAp.Close();
    // Takes technique approach lines (ItemType 0) where the person credited with the approach is
    // also the named staff member of the slip. Approach sales by others on a named slip do not
    // count here. Step 8 adds the sums to the named sales.
    QueryNamedAp.SetSQLText(QStringLiteral(
        "SELECT V.NamedStaffID AS StaffID, SUM(AP.ApCount) AS ApCount, SUM(AP.ApSales) AS APSales "
        "FROM \"Slip_AP.db\" AP INNER JOIN \"Slip_V.db\" V ON (AP.ShopID = V.ShopID AND AP.SlipID = V.SlipID "
        "AND AP.VisitTypeID = V.VisitTypeID AND AP.StaffID = V.NamedStaffID) "
        "WHERE (AP.\"Date\" BETWEEN :START AND :END) AND (AP.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
        "AND (AP.ItemType = 0) GROUP BY V.NamedStaffID"));
    range(QueryNamedAp);
    QueryNamedAp.Open();
    for (; !QueryNamedAp.Eof(); QueryNamedAp.Next())
      namedAp[QueryNamedAp.FieldByName(QStringLiteral("StaffID")).AsInteger()] =
          QueryNamedAp.FieldByName(QStringLiteral("APSales")).AsCurrency();
  }

  // 4. The active staff of the shop range.
  {
    TDataSetCloser closer(QueryTotal);
    QueryTotal.Close();
    QueryTotal.SetSQLText(QStringLiteral(
        "SELECT S.* FROM \"Staff.db\" S WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
        "AND (S.Status = 0 OR S.Status IS NULL) AND (S.StaffID > 0)"));
    range(QueryTotal);
    QueryTotal.Open();
    for (; !QueryTotal.Eof(); QueryTotal.Next()) {
      const int id = QueryTotal.FieldByName(QStringLiteral("StaffID")).AsInteger();
      // The same staff ID can turn up in several shops of the range; the first row met supplies
      // the name, and later ones are passed over.
      if (cds.Locate(QStringLiteral("ID"), id)) continue;  // one record per staff ID
      cds.Append();
      field("ID").SetAsInteger(id);
      field("担当者").SetAsString(QueryTotal.FieldByName(QStringLiteral("FamilyName")).AsString() + u' ' +
                                  QueryTotal.FieldByName(QStringLiteral("FirstName")).AsString());
      // A record that cannot be posted is cancelled, so the loop goes on with the next staff
      // member instead of ending the build.
      try {
        cds.Post();
      } catch (...) {
        cds.Cancel();
      }
    }
  }

  // 5. The slip queries: each row of a staff member sets fields of his record (added when new).
  const auto runStaffQuery = [&](const QString& sql, const std::function<void(TQuery&)>& apply) {
    // Runs one grouped query and hands each row to apply while the matching CDSStaff record is in
    // edit mode. The query must return a StaffID column, and apply should only set fields, since
    // posting is done here.
    TDataSetCloser closer(QueryTotal);
    QueryTotal.Close();
    QueryTotal.SetSQLText(sql);
    range(QueryTotal);
    QueryTotal.Open();
    for (; !QueryTotal.Eof(); QueryTotal.Next()) {
      const TField& staff = QueryTotal.FieldByName(QStringLiteral("StaffID"));
      // Slips without a staff member form a group with an empty ID; such a group gets no record.
      if (staff.IsNull() || staff.AsInteger() <= 0) continue;
      // Staff who have slips but were not added in step 4, for example because they are no longer
      // active, get their record here. It has no name until step 10.
      EditOrAppendByID(cds, staff.AsInteger());
      try {
        apply(QueryTotal);
        cds.Post();
      } catch (...) {
        cds.Cancel();  // a record that cannot be posted is left as it was
      }
    }
  };
  const auto value = [](TQuery& q, const char* name) -> const TField& {
    return q.FieldByName(QString::fromLatin1(name));
  };
  runStaffQuery(kMainSql.arg(kTuluNoClaim), [&](TQuery& q) {
    const int customers = value(q, "CustomerCount").AsInteger();
    const int female = value(q, "FemaleCount").AsInteger();
    field("総客数").SetAsInteger(customers);
    // New customers are the remainder, so a slip with an empty customer type counts as new: 50
    // slips with 38 returning give 12.
    field("新規").SetAsInteger(customers - value(q, "RetCount").AsInteger());
    field("指名客数").SetAsInteger(value(q, "NamedCount").AsInteger());
    field("主担指名").SetAsCurrency(value(q, "NamedSales").AsCurrency());
    field("店舗客数").SetAsInteger(value(q, "ShopCustomerCount").AsInteger());
    field("女性").SetAsInteger(female);
    // The female count is the sum of the Sexuality column, which works as a count when a woman is
    // stored as 1 and a man as 0. An empty value adds nothing to the sum and so falls among the
    // men: 50 customers with a sum of 30 give 20.
    field("男性").SetAsInteger(customers - female);
    field("主担技術").SetAsCurrency(value(q, "TechSales").AsCurrency());
    field("主担店販").SetAsCurrency(value(q, "ItemSales").AsCurrency());
  });
  // Credits the staff member of the line, not of the slip, so someone who worked on a colleague's
  // slip is counted too. DISTINCT makes a slip with three lines by the same person count once.
  runStaffQuery(kLineCustomerSql.arg(QStringLiteral("\"Slip_T.db\""), kTuluNoClaim),
                [&](TQuery& q) { field("技術客数").SetAsInteger(value(q, "CNT").AsInteger()); });
  runStaffQuery(kLineCustomerSql.arg(QStringLiteral("\"Slip_I.db\""), kTuluNoClaim),
                [&](TQuery& q) { field("店販客数").SetAsInteger(value(q, "CNT").AsInteger()); });
  const bool addPointOff = settings.AddPointOff;
  runStaffQuery(kSalesSql.arg(QStringLiteral("TechSalesWithoutTax"), QStringLiteral("TechPointOff"),
                              QStringLiteral("0"), kTuluNoClaim, QString()),
                [&](TQuery& q) {
                  // Takes off all approach sales on this person's slips, whoever made them; step 8
                  // adds back what the person sold by approach on any slip. With slip sales of
                  // 100,000, approach sales of 12,000 on them and 15,000 of the person's own, this
                  // gives 88,000 and step 8 makes it 103,000. An approach sum that is empty for
                  // lack of matches takes nothing off.
                  Currency sales = value(q, "Total").AsCurrency() - value(q, "TotalAP").AsCurrency();
                  if (addPointOff) sales += value(q, "PointOff").AsCurrency();
                  field("技術売上").SetAsCurrency(sales);
                });
  runStaffQuery(kSalesSql.arg(QStringLiteral("ItemSalesWithoutTax"), QStringLiteral("ItemPointOff"),
                              QStringLiteral("1"), kTuluNoClaim, QString()),
                [&](TQuery& q) {
                  // Same scheme as for technique sales, with the retail columns and approach lines
                  // of item type 1; step 8 adds the person's own retail approach sales.
                  Currency sales = value(q, "Total").AsCurrency() - value(q, "TotalAP").AsCurrency();
                  if (addPointOff) sales += value(q, "PointOff").AsCurrency();
                  field("店販売上").SetAsCurrency(sales);
                });
  // Repeats the technique query for slips that name a staff member. The point amount is not added
  // here, whatever AddPointOff says, and the approach part comes from namedAp in step 8.
  runStaffQuery(kSalesSql.arg(QStringLiteral("TechSalesWithoutTax"), QStringLiteral("TechPointOff"),
                              QStringLiteral("0"), kTuluNoClaim, QStringLiteral(" AND (V.NamedStaffID IS NOT NULL)")),
                [&](TQuery& q) {
                  field("指名売上").SetAsCurrency(value(q, "Total").AsCurrency() - value(q, "TotalAP").AsCurrency());
                });
  runStaffQuery(kIntroducedSql.arg(kTuluNoClaim),
                [&](TQuery& q) { field("紹介客数").SetAsInteger(value(q, "IntroduceCount").AsInteger()); });

  // 6. Large-category counts of the analysis list's entries 1 to 5 by position (only those are
  // counted: the others would be statements of their own for nothing).
  TStaffList emptyStaff(false);
  // With no staff list the empty one stands in; steps 8 and 10 then find nobody and leave the
  // records as step 5 made them.
  TStaffList* staffList = AllStaffList ? AllStaffList : &emptyStaff;
  TDModuleAnalyze* analyze = GetDModuleAnalyze();
  struct TLargeCount {
    int Position;
    const char* Field;
  };
  // Positions count from 0, so position 5 needs the six entries checked at the start; entry 0 is
  // not used. The field names follow the list order, which puts H before P, unlike the column
  // order in kTuluFields.
  const TLargeCount largeFields[] = {{1, "H"}, {2, "P"}, {3, "T"}, {4, "PH"}, {5, "HH"}};
  // Keeps the item pointers in the order of largeFields, so step 8 can look up each cell with the
  // same index k.
  const TNumberedObject* largeItems[5] = {};
  TLargeCategoryAnalyzeItemList usedItems(false);
  for (int k = 0; k < 5; ++k) {
    largeItems[k] = items->GetItem(largeFields[k].Position);
    usedItems.Add(items->GetItem(largeFields[k].Position));
  }
  // A combination of several large categories (or with omitted ones) is counted in the
  // per-slip table of the period, made here for the sheet's shop range.
  bool anyCombination = false;
  for (const TLargeCategoryAnalyzeItem* item : usedItems) anyCombination = anyCombination || !item->IsSingleCategory();
  // The table is made only when a combination needs it, since && skips the call otherwise. A
  // result other than 0 ends the build; the records filled by steps 4 and 5 remain in CDSStaff.
  if (anyCombination &&
      GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(startShopID, endShopID, startDate, endDate) != 0)
    throw Exception(QStringLiteral("大分類の組み合わせを集計できませんでした。データベースの修復を行ってから、"
                                   "もう一度表示してください。"));
  // This table has the items first and the staff second, while approach below has the staff first.
  // GetCell must be called with its arguments in the matching order.
  TValueTable largeCategories(&usedItems, staffList);
  analyze->CountStaffByLargeCategory(&largeCategories, 0, startDate, endDate, 0);

  // 7. Approach counts and sales per staff member and category.
  TValueTable approach(staffList, FCategories.get());
  analyze->LoadStaffApproach(&approach, startDate, endDate);

  // 8. The figures of the staff members the program knows.
  const int totalSalesType = settings.TotalSalesType;
  // Someone missing from the staff list is skipped and keeps the step 5 figures: sales without own
  // approach sales, and no total, shares or average spend.
  for (cds.First(); !cds.Eof(); cds.Next()) {
    const TStaff* staff = staffList->FindByID(field("ID").AsInteger());
    if (!staff) continue;
    Currency techAp, itemAp;
    int itemApCount = 0;
    for (TVesmarCategoryList* list : {TechCategoryList, ItemCategoryList}) {
      if (!list) continue;
      for (TVesmarCategory* c : *list) {
        const TValueTableElement* cell = approach.GetCell(staff, c);
        if (!cell) continue;
        // Which list the category came from decides between technique and retail, not its ID,
        // because the two lists may share IDs. Value is read as the count and Value2 as the sales
        // amount.
        if (list == TechCategoryList) {
          techAp += Currency(cell->Value2);
        } else {
          itemApCount += RoundedCount(cell->Value);
          itemAp += Currency(cell->Value2);
        }
      }
    }
    cds.Edit();
    try {
      field("技術売上").SetAsCurrency(field("技術売上").AsCurrency() + techAp);
      field("店販売上").SetAsCurrency(field("店販売上").AsCurrency() + itemAp);
      field("商品AP数").SetAsInteger(itemApCount);
      field("商品AP売").SetAsCurrency(itemAp);
      // Must follow the two sales updates above, since it reads their new values. Type 0 adds only
      // the retail approach sales to the technique sales, any other type the whole retail sales,
      // which already include them. With technique 300,000, retail 40,000 and retail approach
      // 5,000, the total is 305,000 or 340,000.
      field("総売上").SetAsCurrency(field("技術売上").AsCurrency() +
                                    (totalSalesType == 0 ? itemAp : field("店販売上").AsCurrency()));
      if (const auto named = namedAp.find(staff->ID()); named != namedAp.end())
        field("指名売上").SetAsCurrency(field("指名売上").AsCurrency() + named->second);
      for (int k = 0; k < 5; ++k) {
        const TValueTableElement* cell = largeCategories.GetCell(largeItems[k], staff);
        // A staff member without a cell gets 0, not an empty field, so the shares below have a
        // number to work with.
        field(largeFields[k].Field).SetAsInteger(cell ? RoundedCount(cell->Value) : 0);
      }
      const int customers = field("総客数").AsInteger();
      // Guards the divisions. Shares are stored as percentages, not fractions: 12 of 48 customers
      // gives 25.
      if (customers > 0) {
        field("P%").SetAsFloat(field("P").AsInteger() / double(customers) * 100);
        field("H%").SetAsFloat(field("H").AsInteger() / double(customers) * 100);
        field("T%").SetAsFloat(field("T").AsInteger() / double(customers) * 100);
        field("店販客率").SetAsFloat(field("店販客数").AsInteger() / double(customers) * 100);
        field("客単価").SetAsCurrency(field("総売上").AsCurrency() / double(customers));
      } else {
        for (const char* name : {"P%", "H%", "T%", "店販客率", "客単価"}) field(name).Clear();
      }
      cds.Post();
    } catch (...) {
      // Drops all step 8 changes to this record together, so the sales and the total never end up
      // half updated.
      cds.Cancel();
    }
  }

  // 9. The return rate of the month ReturnMonths before the end's month, all shops.
  const TDateTime returnMonth = IncMonth(StartOfTheMonth(endDate), -settings.ReturnMonths);
  {
    // Going to the first of the month before stepping back avoids trouble with month ends: a
    // period ending 31 May with ReturnMonths 3 gives February.
    TQuery& q = GetDModuleReturnRate()->GetReturnRateByStaff(static_cast<uint16_t>(YearOf(returnMonth)),
                                                              static_cast<uint16_t>(MonthOf(returnMonth)), 0, 120,
                                                              0, 0, 1);
    TDataSetCloser closer(q);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int customers = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
      // The query covers all shops, so it can return staff without a record here; they are passed
      // over and not added. The divisor is that earlier month's customer count, not this period's:
      // 45 returns of 60 customers give 75.
      if (customers <= 0 || !cds.Locate(QStringLiteral("ID"), q.FieldByName(QStringLiteral("StaffID")).AsInteger()))
        continue;
      cds.Edit();
      field("再来率").SetAsFloat(q.FieldByName(QStringLiteral("ReturnCount")).AsInteger() / double(customers) * 100);
      try {
        cds.Post();
      } catch (...) {
        cds.Cancel();
      }
    }
  }

  // 10. The names the program knows.
  for (cds.First(); !cds.Eof(); cds.Next()) {
    const TStaff* staff = staffList->FindByID(field("ID").AsInteger());
    if (!staff) continue;
    cds.Edit();
    // Replaces the name put together from the staff table, and names the records step 5 added.
    // Staff missing from the list keep what they have.
    field("担当者").SetAsString(staff->GetFullName());
    cds.Post();
  }
  cds.First();
}

// ---- the data packet ------------------------------------------------------------------------

namespace {

// PacketValue must write each type in the form announced here, so a new field type needs a case in
// both. Word fields go out as "i4" because a signed 16-bit "i2" ends at 32,767.
QString PacketTypeAttributes(const TField& f) {
  switch (f.DataType()) {
    case TFieldType::ftSmallint: return QStringLiteral("fieldtype=\"i2\"");
    case TFieldType::ftInteger:
    case TFieldType::ftWord: return QStringLiteral("fieldtype=\"i4\"");
    case TFieldType::ftLargeint: return QStringLiteral("fieldtype=\"i8\"");
    case TFieldType::ftCurrency: return QStringLiteral("fieldtype=\"r8\" SUBTYPE=\"Money\"");
    case TFieldType::ftFloat: return QStringLiteral("fieldtype=\"r8\"");
    case TFieldType::ftBoolean: return QStringLiteral("fieldtype=\"boolean\"");
    case TFieldType::ftDate: return QStringLiteral("fieldtype=\"date\"");
    case TFieldType::ftDateTime: return QStringLiteral("fieldtype=\"dateTime\"");
    // Any type without its own case is written as a string, with a width of 255 when the field
    // reports no size.
    default: return QStringLiteral("fieldtype=\"string\" WIDTH=\"%1\"").arg(f.Size() > 0 ? f.Size() : 255);
  }
}

QString PacketValue(const TField& f) {
  switch (f.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint: return QString::number(f.AsLargeInt());
    case TFieldType::ftCurrency: return CurrToStr(f.AsCurrency());
    // Fifteen significant digits is what a double holds reliably, so 0.1 is written as 0.1 without
    // stray digits.
    case TFieldType::ftFloat: return QString::number(f.AsFloat(), 'g', 15);
    case TFieldType::ftBoolean: return f.AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TFieldType::ftDate: return FormatDateTime(QStringLiteral("yyyymmdd"), f.AsDateTime());
    case TFieldType::ftDateTime: return FormatDateTime(QStringLiteral("yyyymmdd\"T\"hh:nn:ss"), f.AsDateTime());
    default: return f.AsString();
  }
}

QString AttributeText(const QString& text) {
  QString out = text.toHtmlEscaped();
  // An XML reader turns a raw line break inside an attribute into a space, so breaks are written
  // as character references. This must come after the escaping, which would otherwise turn the
  // ampersand of "&#10;" into "&amp;".
  out.replace(u'\n', QStringLiteral("&#10;")).replace(u'\r', QStringLiteral("&#13;"));
  return out;
}

// A field name as an XML name: a character that may not stand in a name becomes "_xHHHH_".
QString PacketAttributeName(const QString& name) {
  QString out;
  for (int i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    // Digits, hyphens and points are allowed except at the start, where XML forbids them: "A1"
    // stays as it is, while "1A" becomes "_x0031_A".
    const bool allowed = c.isLetter() || c == u'_' || (i > 0 && (c.isDigit() || c == u'-' || c == u'.'));
    out += allowed ? QString(c)
                   : QStringLiteral("_x") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u'_';
  }
  return out;
}

}  // namespace

bool SaveDataSetAsDataPacket(TDataSet& dataSet, const QString& fileName) {
  QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                               "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const TField& f = dataSet.Fields(i);
    const QString name = PacketAttributeName(f.FieldName());
    xml += QStringLiteral("<FIELD attrname=\"%1\" ").arg(name);
    if (name != f.FieldName()) xml += QStringLiteral("fieldname=\"%1\" ").arg(AttributeText(f.FieldName()));
    xml += PacketTypeAttributes(f) + QStringLiteral("/>");
  }
  xml += QStringLiteral("</FIELDS><PARAMS LCID=\"1041\"/></METADATA><ROWDATA>");
  // Remembers the reader's current record, because writing the rows moves the cursor through the
  // whole dataset. A closed dataset gives a packet with an empty ROWDATA.
  const QVariant bookmark = dataSet.Active() ? dataSet.GetBookmark() : QVariant();
  if (dataSet.Active()) {
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      xml += QStringLiteral("<ROW");
      for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& f = dataSet.Fields(i);
        if (f.IsNull()) continue;
        // Both texts go into one arg call, so a "%1" or "%2" inside a value is kept as text.
        // Chained calls would take it for a placeholder.
        xml += QStringLiteral(" %1=\"%2\"").arg(PacketAttributeName(f.FieldName()), AttributeText(PacketValue(f)));
      }
      xml += QStringLiteral("/>");
    }
    if (bookmark.isValid()) dataSet.GotoBookmark(bookmark);
  }
  xml += QStringLiteral("</ROWDATA></DATAPACKET>\r\n");
  // QSaveFile writes to a temporary file and replaces the target on commit. If opening, writing or
  // committing fails, the chain stops with false and an existing file keeps its old contents.
  QSaveFile file(fileName);
  return file.open(QIODevice::WriteOnly) && file.write(xml.toUtf8()) >= 0 && file.commit();
}
