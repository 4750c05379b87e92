/*
 * Turns the slips of a period and shop range into staff lists, value table cells and work tables.
 * The loaders follow one path: bind the period and shop bounds with SetPeriodParams, open a query,
 * then map the IDs of its rows to records in memory. SetShop has to come first, since its bounds
 * feed these queries. Staff IDs that the global list lacks are either skipped or given a record in
 * FDeletedStaff, which the value table loaders then find through FindStaff. QueryTool, QuerySrc
 * and TableDest are shared, so each use here sets its own text or table name anew.
 */
#include "analyses/data/VesmarAnalyzeDm.h"

#include "core/model/MenuClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"

#include <map>
#include <set>
#include <tuple>

namespace {

// Both keys must be there: GetCell with a missing column would give the row's total.
TValueTableElement* CellOf(TValueTable* table, const TNumberedObject* row, const TNumberedObject* column) {
  // The keys come from lookups by ID, which give null for an unknown ID; the callers take the null
  // result as a row to skip.
  if (!table || !row || !column) return nullptr;
  return table->GetCell(row, column);
}

}  // namespace

TDModuleAnalyze::TDModuleAnalyze()
    : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      QueryTool1(AddComponent<TQuery>(QStringLiteral("QueryTool1"))),
      QueryTool2(AddComponent<TQuery>(QStringLiteral("QueryTool2"))),
      QueryTool3(AddComponent<TQuery>(QStringLiteral("QueryTool3"))),
      QueryTotalMenuCount(AddComponent<TQuery>(QStringLiteral("QueryTotalMenuCount"))),
      QueryMenuByMenu(AddComponent<TQuery>(QStringLiteral("QueryMenuByMenu"))),
      QueryTechByCategory(AddComponent<TQuery>(QStringLiteral("QueryTechByCategory"))),
      QueryItemByCategory(AddComponent<TQuery>(QStringLiteral("QueryItemByCategory"))),
      QueryDailyTotalList(AddComponent<TQuery>(QStringLiteral("QueryDailyTotalList"))),
      QueryDailyTechCount(AddComponent<TQuery>(QStringLiteral("QueryDailyTechCount"))),
      QueryDailyTotalSales(AddComponent<TQuery>(QStringLiteral("QueryDailyTotalSales"))),
      QueryYearTotal(AddComponent<TQuery>(QStringLiteral("QueryYearTotal"))),
      TableTerm_R(AddComponent<TTable>(QStringLiteral("TableTerm_R"))),
      QueryWorkSales(AddComponent<TQuery>(QStringLiteral("QueryWorkSales"))),
      QuerySrc(AddComponent<TQuery>(QStringLiteral("QuerySrc"))),
      TableDest(AddComponent<TTable>(QStringLiteral("TableDest"))),
      QueryLoadAPStaffList(AddComponent<TQuery>(QStringLiteral("QueryLoadAPStaffList"))),
      QueryLoadStaffAp(AddComponent<TQuery>(QStringLiteral("QueryLoadStaffAp"))),
      QueryLoadWorkStaffList(AddComponent<TQuery>(QStringLiteral("QueryLoadWorkStaffList"))),
      QueryLoadStaffWork(AddComponent<TQuery>(QStringLiteral("QueryLoadStaffWork"))),
      TableStaffScore(AddComponent<TTable>(QStringLiteral("TableStaffScore"))),
      TableAna_LC(AddComponent<TTable>(QStringLiteral("TableAna_LC"))),
      QueryDeleteLargeCategoryAnalyzeItem(AddComponent<TQuery>(QStringLiteral("QueryDeleteLargeCategoryAnalyzeItem"))),
      QueryStaffLargeCategory(AddComponent<TQuery>(QStringLiteral("QueryStaffLargeCategory"))),
      QueryLargeCategory(AddComponent<TQuery>(QStringLiteral("QueryLargeCategory"))),
      QuerySummaryPre(AddComponent<TQuery>(QStringLiteral("QuerySummaryPre"))),
      TableSummaryOfDate(AddComponent<TTable>(QStringLiteral("TableSummaryOfDate"))),
      QueryStaffCount(AddComponent<TQuery>(QStringLiteral("QueryStaffCount"))),
      FDeletedStaff(std::make_unique<TStaffList>(true)) {
  TableTerm_R.SetTableName(QStringLiteral("~term_R.db"));
  BMYearTotal.Mode = TBatchMode::batCopy;
  BMYearTotal.Source = &QueryYearTotal;
  BMYearTotal.Destination = &TableTerm_R;
  // Source and destination are wired once; CopyInto then only binds the period and names TableDest
  // before it runs the move.
  BMTool.Mode = TBatchMode::batCopy;
  BMTool.Source = &QuerySrc;
  BMTool.Destination = &TableDest;
  TableStaffScore.SetTableName(QStringLiteral("~stf_score_0.db"));
  TableAna_LC.SetTableName(QStringLiteral("Ana_LC.db"));
  // No mode is set here, because a summary table is either made anew or appended to, depending on
  // the run.
  BMSummaryPre.Source = &QuerySummaryPre;
  BMSummaryPre.Destination = &TableSummaryOfDate;

  // BETWEEN includes both ends, so one text serves a single shop (3 to 3) as well as all shops (0
  // to 9999).
  QueryLoadAPStaffList.SetSQLText(QStringLiteral(
      "SELECT DISTINCT AP.StaffID FROM \"Slip_AP.db\" AP WHERE AP.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID "
      "AND AP.\"Date\" BETWEEN :START AND :END ORDER BY AP.StaffID"));
  QueryLoadStaffAp.SetSQLText(QStringLiteral(
      "SELECT AP.ItemType, AP.CategoryID, AP.StaffID, SUM(AP.ApCount) AS ApCount, SUM(AP.ApSales) AS ApSales "
      "FROM \"Slip_Ap.db\" AP WHERE AP.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND AP.\"Date\" BETWEEN "
      ":START AND :END GROUP BY AP.ItemType, AP.CategoryID, AP.StaffID"));
  // Without DISTINCT a staff ID comes back once per matching work line, so LoadWorkStaffList can
  // meet the same member many times.
  QueryLoadWorkStaffList.SetSQLText(QStringLiteral(
      "SELECT W.StaffID FROM \"Slip.db\" S, \"Slip_W.db\" W WHERE S.ShopID=W.ShopID AND S.SlipID=W.SlipID AND "
      "S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND W.VisitTypeID=:VISITTYPEID AND S.\"Date\" BETWEEN "
      ":START AND :END ORDER BY W.StaffID"));
}

TDModuleAnalyze::~TDModuleAnalyze() = default;

TDModuleAnalyze* GetDModuleAnalyze() { return GetDataModuleInstance<TDModuleAnalyze>(); }

void TDModuleAnalyze::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  if (Session()->TableExists(QStringLiteral("Ana_LC"))) LoadLargeCategoryAnalyzeItems();
}

// Both bounds are 0 until the first call, which would limit the period queries to shop ID 0.
void TDModuleAnalyze::SetShop(TShop* shop) {
  FShop = shop;
  FStartShopID = shop ? shop->ID() : 0;
  FEndShopID = shop ? shop->ID() : 9999;
}

// Sets just those of the four parameters that the query names, so texts without a shop filter can
// use it too. It runs after the SQL text is set and before Open; further parameters such as
// VISITTYPEID are left to the caller.
void TDModuleAnalyze::SetPeriodParams(TQuery& query, TDateTime start, TDateTime end) const {
  if (TParam* p = query.Params().FindParam(QStringLiteral("START"))) p->SetAsDateTime(start);
  if (TParam* p = query.Params().FindParam(QStringLiteral("END"))) p->SetAsDateTime(end);
  if (TParam* p = query.Params().FindParam(QStringLiteral("STARTSHOPID"))) p->SetAsInteger(FStartShopID);
  if (TParam* p = query.Params().FindParam(QStringLiteral("ENDSHOPID"))) p->SetAsInteger(FEndShopID);
}

// The global list is asked first, so a master record wins over one made earlier for the same ID.
// The result is null when neither list has the ID; nothing is created here.
TStaff* TDModuleAnalyze::FindStaff(int staffID) const {
  if (TStaff* staff = AllStaffList->FindByID(staffID)) return staff;
  return FDeletedStaff->FindByID(staffID);
}

TStaff* TDModuleAnalyze::FindOrMakeStaff(int staffID) {
  if (TStaff* staff = FindStaff(staffID)) return staff;
  auto made = TStaff::NewWithID(staffID, QString());
  // Taken before the move, which leaves made empty. FDeletedStaff keeps the record, so the next
  // call for this ID returns the same pointer, which matters to tables that match by identity.
  TStaff* staff = made.get();
  FDeletedStaff->Add(std::move(made));
  return staff;
}

// ---- staff lists -------------------------------------------------------------------------

int TDModuleAnalyze::AddStaffFromQuery(TStaffList* list, const QString& sql, TDateTime start, TDateTime end) {
  TDataSetCloser closer(QueryTool);
  // QueryTool is a shared scratch query and may still be open with the text of an earlier use.
  QueryTool.Close();
  QueryTool.SetSQLText(sql);
  SetPeriodParams(QueryTool, start, end);
  QueryTool.Open();
  TField* field = QueryTool.FindField(QStringLiteral("StaffID"));
  if (!field) return 0;
  int added = 0;
  for (QueryTool.First(); !QueryTool.Eof(); QueryTool.Next()) {
    if (field->IsNull()) continue;
    // An ID without a master record is dropped here, whereas the approach and work lists get a
    // made record for it.
    TStaff* staff = AllStaffList->FindByID(field->AsInteger());
    // A negative result of Add means that the member was not added, so the count stays as it is.
    if (staff && list->Add(staff) >= 0) ++added;
  }
  return added;
}

// Run this before LoadStaffApproach when deleted staff are to have cells: FindOrMakeStaff creates
// the records here that FindStaff only looks up there.
void TDModuleAnalyze::LoadApproachStaffList(TStaffList* list, TDateTime start, TDateTime end) {
  list->Clear();
  TDataSetCloser closer(QueryLoadAPStaffList);
  QueryLoadAPStaffList.Close();
  SetPeriodParams(QueryLoadAPStaffList, start, end);
  QueryLoadAPStaffList.Open();
  for (; !QueryLoadAPStaffList.Eof(); QueryLoadAPStaffList.Next()) {
    const TField& id = QueryLoadAPStaffList.FieldByName(QStringLiteral("StaffID"));
    if (!id.IsNull()) list->Add(FindOrMakeStaff(id.AsInteger()));
  }
}

void TDModuleAnalyze::LoadWorkStaffList(int visitTypeID, TStaffList* list, TDateTime start, TDateTime end) {
  list->Clear();
  TDataSetCloser closer(QueryLoadWorkStaffList);
  QueryLoadWorkStaffList.Close();
  SetPeriodParams(QueryLoadWorkStaffList, start, end);
  // SetPeriodParams does not bind this parameter, so it is set here, before Open.
  QueryLoadWorkStaffList.ParamByName(QStringLiteral("VISITTYPEID")).SetAsInteger(visitTypeID);
  QueryLoadWorkStaffList.Open();
  for (; !QueryLoadWorkStaffList.Eof(); QueryLoadWorkStaffList.Next()) {
    const TField& id = QueryLoadWorkStaffList.FieldByName(QStringLiteral("StaffID"));
    // For an ID that comes again this gives the same record, since the first call left it in
    // FDeletedStaff if the master had none.
    if (!id.IsNull()) list->Add(FindOrMakeStaff(id.AsInteger()));
  }
}

int TDModuleAnalyze::LoadVisitStaffList(TStaffList* list, TDateTime start, TDateTime end) {
  list->Clear();
  // One pass over the period's visits gives both columns, each pair once (a year's visits
  // are many): the members who served come first, then the named ones, each in ID order and
  // listed once. The named column leads, so that the visits are read in date order.
  std::set<int> served, named;
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    QueryTool.SetSQLText(QStringLiteral("SELECT DISTINCT V.NamedStaffID, V.StaffID FROM \"Slip_V.db\" V WHERE V.ShopID "
                                        "BETWEEN :STARTSHOPID AND :ENDSHOPID AND V.\"Date\" BETWEEN :START AND :END"));
    SetPeriodParams(QueryTool, start, end);
    QueryTool.Open();
    const TField& staffID = QueryTool.FieldByName(QStringLiteral("StaffID"));
    const TField& namedID = QueryTool.FieldByName(QStringLiteral("NamedStaffID"));
    for (; !QueryTool.Eof(); QueryTool.Next()) {
      // The sets drop repeats and sort by ID. Rows (served 2, named 4), (7, 4) and (2, 2) give
      // served {2, 7} and named {2, 4}, hence the list 2, 7, 4.
      if (!staffID.IsNull()) served.insert(staffID.AsInteger());
      if (!namedID.IsNull()) named.insert(namedID.AsInteger());
    }
  }
  // The order of the two sets decides the order of the list. IDs missing from the global list fall
  // out here, without a record being made for them.
  for (const std::set<int>* ids : {&served, &named})
    for (int id : *ids)
      if (TStaff* staff = AllStaffList->FindByID(id)) list->Add(staff);
  return list->Count();
}

// ---- value tables ------------------------------------------------------------------------

void TDModuleAnalyze::LoadStaffApproach(TValueTable* table, TDateTime start, TDateTime end) {
  // Technique and retail categories come from separate lists and may carry the same ID, so a match
  // by ID could put retail figures into a technique column. It has to be set before the first cell
  // is looked up.
  table->MatchByObject = true;
  TDataSetCloser closer(QueryLoadStaffAp);
  QueryLoadStaffAp.Close();
  SetPeriodParams(QueryLoadStaffAp, start, end);
  QueryLoadStaffAp.Open();
  for (; !QueryLoadStaffAp.Eof(); QueryLoadStaffAp.Next()) {
    TQuery& q = QueryLoadStaffAp;
    const int categoryID = q.FieldByName(QStringLiteral("CategoryID")).AsInteger();
    // Item type 0 selects the technique categories and any other value the retail ones. The cast
    // gives both branches the common base type that the conditional needs.
    const TNumberedObject* category = q.FieldByName(QStringLiteral("ItemType")).AsInteger() == 0
                                          ? static_cast<TNumberedObject*>(TechCategoryList->FindByID(categoryID))
                                          : ItemCategoryList->FindByID(categoryID);
    TValueTableElement* cell =
        CellOf(table, FindStaff(q.FieldByName(QStringLiteral("StaffID")).AsInteger()), category);
    if (!cell) continue;
    // Assigned, not added up: the SQL has already summed per item type, category and staff member.
    cell->Value = q.FieldByName(QStringLiteral("ApCount")).AsFloat();
    cell->Value2 = q.FieldByName(QStringLiteral("ApSales")).AsCurrency().ToDouble();
  }
}

void TDModuleAnalyze::LoadStaffWork(TValueTable* table, int kind, TDateTime start, TDateTime end) {
  // M takes the figures from the work master, W those recorded on the slip's own line. Without an
  // Environment the slip's figures are used.
  const QString from = Environment && Environment->WorkProcess.TotalByMaster ? QStringLiteral("M")
                                                                              : QStringLiteral("W");
  TQuery& q = QueryLoadStaffWork;
  TDataSetCloser closer(q);
  q.Close();
  // A table alias cannot be a bound parameter, so %1 is filled into the text, which is therefore
  // set again on each call. The outer join keeps lines whose work is not in the master; with M
  // such lines add nothing to the sums, as their master columns are null.
  q.SetSQLText(QStringLiteral("SELECT W.WorkID, W.StaffID, SUM(%1.Point) AS Point, SUM(%1.Price) AS Price, "
                              "SUM(%1.Minutes) AS Minutes FROM \"Slip_W.db\" W LEFT OUTER JOIN \"Work.db\" M ON "
                              "(W.WorkID=M.WorkID) WHERE W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND "
                              "W.\"Date\" BETWEEN :START AND :END GROUP BY W.WorkID, W.StaffID")
                   .arg(from));
  SetPeriodParams(q, start, end);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    // Only looks records up: a staff ID found in neither list, or a work missing from WorkList,
    // gives no cell and the row is passed over.
    TValueTableElement* cell = CellOf(table, FindStaff(q.FieldByName(QStringLiteral("StaffID")).AsInteger()),
                                      WorkList->FindByID(q.FieldByName(QStringLiteral("WorkID")).AsInteger()));
    if (!cell) continue;
    // The query sums all three figures whatever the kind; the kind only picks the one that is
    // stored.
    switch (kind) {
      case 0: cell->Value = q.FieldByName(QStringLiteral("Point")).AsFloat(); break;
      case 1: cell->Value = q.FieldByName(QStringLiteral("Price")).AsCurrency().ToDouble(); break;
      case 2: cell->Value = q.FieldByName(QStringLiteral("Minutes")).AsInteger(); break;
      default: break;
    }
  }
}

void TDModuleAnalyze::LoadStaffCustomerTypeTable(TValueTable* table, int visitTypeID, TDateTime start,
                                                 TDateTime end) {
  // The cells: by serving member and customer type (shop customers apart), shop customers
  // (100), every visit (110) by the serving member, and every visit by the named member (120).
  // One pass over the visits grouped by all four gives them, added up here. The staff columns
  // come last in the grouping, so that the visits are read in date order.
  struct TSum {
    int Count = 0;
    double Sales = 0;
    void Add(int count, double sales) {
      Count += count;
      Sales += sales;
    }
  };
  // A member's customer type; a type left empty sorts before the others, as in a grouping.
  using TTypeKey = std::tuple<int, bool, int>;
  // The key is staff ID, whether a type is set, and type ID. The flag keeps visits with an empty
  // type apart from those with a real type 0, although both lead to the same row ID when an empty
  // type reads as 0.
  std::map<TTypeKey, TSum> byType;
  // These three are keyed by staff ID alone: the serving member for the first two, the named
  // member for the last.
  std::map<int, TSum> shopCustomers, all, byNamed;
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // In SQL a null flag does not satisfy IsClaim=false, so the second test is needed to keep
    // visits whose claim flag was never filled.
    QueryTool.SetSQLText(QStringLiteral(
        "SELECT V.StaffID, V.NamedStaffID, V.CustomerTypeID, V.IsShopCustomer, COUNT(V.SlipID) AS CNT, "
        "SUM(V.TechSalesWithoutTax) AS TechSales FROM \"Slip_V.db\" V WHERE V.VisitTypeID=:VISITTYPE AND V.ShopID "
        "BETWEEN :STARTSHOPID AND :ENDSHOPID AND V.\"Date\" BETWEEN :START AND :END AND (V.IsClaim=false OR "
        "V.IsClaim IS NULL) GROUP BY V.CustomerTypeID, V.IsShopCustomer, V.NamedStaffID, V.StaffID"));
    SetPeriodParams(QueryTool, start, end);
    QueryTool.ParamByName(QStringLiteral("VISITTYPE")).SetAsInteger(visitTypeID);
    QueryTool.Open();
    // The fields are fetched once and read the current row on each pass of the loop.
    const TField& staffID = QueryTool.FieldByName(QStringLiteral("StaffID"));
    const TField& namedID = QueryTool.FieldByName(QStringLiteral("NamedStaffID"));
    const TField& typeID = QueryTool.FieldByName(QStringLiteral("CustomerTypeID"));
    const TField& shopCustomer = QueryTool.FieldByName(QStringLiteral("IsShopCustomer"));
    const TField& cnt = QueryTool.FieldByName(QStringLiteral("CNT"));
    const TField& sales = QueryTool.FieldByName(QStringLiteral("TechSales"));
    for (; !QueryTool.Eof(); QueryTool.Next()) {
      const int count = cnt.AsInteger();
      const double amount = sales.AsFloat();
      // Comes before the StaffID test, so that a visit with a named but no serving member still
      // counts in row 120. A group of 3 visits served by 5, named 7, type 2 and no shop customer
      // adds 3 to byNamed[7], all[5] and the type 2 sum of member 5.
      if (!namedID.IsNull()) byNamed[namedID.AsInteger()].Add(count, amount);
      if (staffID.IsNull()) continue;
      const int staff = staffID.AsInteger();
      all[staff].Add(count, amount);
      // A visit with an empty shop customer flag has already been counted in the total of all
      // visits, but goes into neither the type rows nor the shop customer row. The rows therefore
      // need not add up to row 110.
      if (shopCustomer.IsNull()) continue;
      if (shopCustomer.AsInteger() == 0)
        byType[{staff, !typeID.IsNull(), typeID.AsInteger()}].Add(count, amount);
      else if (shopCustomer.AsInteger() == 1)
        shopCustomers[staff].Add(count, amount);
    }
  }
  // Needed because put reads Rows directly. The table itself must not be null, as it is
  // dereferenced here before CellOf could test it.
  if (!table->Rows) return;
  // A row ID or staff member that the table does not hold is passed over, so a table may be set up
  // with only some of the rows.
  const auto put = [&](int rowID, int staffID, const TSum& sum) {
    if (TValueTableElement* cell = CellOf(table, table->Rows->FindByID(rowID), FindStaff(staffID))) {
      cell->Value = sum.Count;
      // Going through Currency rounds the sum to four decimals and removes the tail that adding
      // doubles leaves, such as 0.30000000000000004 for 0.1 + 0.2.
      cell->Value2 = Currency(sum.Sales).ToDouble();
    }
  };
  // Customer type IDs and the summary keys 100, 110 and 120 share one range of row IDs, so a type
  // must not use one of these numbers. Cells are assigned, and a later write to the same cell
  // replaces the earlier one.
  for (const auto& [key, sum] : byType) put(std::get<2>(key), std::get<0>(key), sum);
  for (const auto& [staff, sum] : shopCustomers) put(100, staff, sum);
  for (const auto& [staff, sum] : all) put(110, staff, sum);
  for (const auto& [staff, sum] : byNamed) put(120, staff, sum);
}

// ---- work tables -------------------------------------------------------------------------

void TDModuleAnalyze::CopyInto(const QString& tableName, TDateTime start, TDateTime end) {
  // The caller sets the text of QuerySrc beforehand; only the period, the shop bounds and the
  // target name are filled in here.
  TDataSetCloser closeSource(QuerySrc);
  QuerySrc.Close();
  SetPeriodParams(QuerySrc, start, end);
  // The table may still be open under the name of the previous copy, so it is closed before it is
  // renamed.
  TableDest.Close();
  TableDest.SetTableName(tableName);
  BMTool.Execute();
}

void TDModuleAnalyze::MakeWorkSalesTables(TDateTime start, TDateTime end) {
  // The first step brings the work lines down to one row per shop and slip, with the slip's own
  // sums beside those of the master. The outer join keeps lines whose work has no master record.
  QuerySrc.SetSQLText(QStringLiteral(
      "SELECT W.ShopID, W.SlipID, SUM(W.Price) AS SlipWorkPrice, SUM(W.Point) AS SlipWorkPoint, "
      "SUM(M.Price) AS MasterWorkPrice, SUM(M.Point) AS MasterWorkPoint FROM \"Slip_W.db\" W LEFT OUTER JOIN "
      "\"Work.db\" M ON (W.WorkID=M.WorkID) WHERE W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND W.\"Date\" "
      "BETWEEN :START AND :END GROUP BY W.ShopID, W.SlipID"));
  // Has to run before the second query, which reads this table.
  CopyInto(QStringLiteral("~Slip_WorkSales_001.db"), start, end);
  // As the first table has one row per slip, the join cannot repeat a slip row, and
  // TechSalesWithoutTax is not counted twice. A slip without work lines stays in the result with
  // null sums. Slip IDs are matched together with the shop ID, the same pair the first step groups
  // by.
  QuerySrc.SetSQLText(QStringLiteral(
      "SELECT R.ShopID, R.SlipID, R.\"Date\", R.StaffID, R.TechSalesWithoutTax, W.SlipWorkPrice, "
      "W.SlipWorkPoint, W.MasterWorkPrice, W.MasterWorkPoint FROM \"Slip_R.db\" R LEFT OUTER JOIN "
      "\"~Slip_WorkSales_001.db\" W ON (R.ShopID=W.ShopID AND R.SlipID=W.SlipID) WHERE R.ShopID BETWEEN "
      ":STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END"));
  // Uses the same period and shop bounds as the first copy; with a wider range here, the slips
  // outside the first one would appear to have no work.
  CopyInto(QStringLiteral("~Slip_WorkSales_002.db"), start, end);
}
