/*
 * Copies extracts of the slip, stock, approach and work tables into work tables, with a separate
 * set for each sheet. The selections stand in one list, and MakeWorkTable runs them for a date
 * range, either making the table anew or appending to it. The public methods differ in the ranges
 * and conditions they pass. All copies share QueryTool and BM_Pre, so they run one after another
 * and must leave the batch mode at batCopy. For the staff sheet the module also remembers the
 * range and the members already copied, so that further members can be added after
 * MakeStaffYearTables.
 */
#include "shopreports/vandry/VesmarAnalyzeForVandryDm.h"

#include "reports/VesmarCustomTermAnalyzeFm.h"

namespace {

// Describes one work table: the end of its name, its key fields, whether the key is a primary one,
// and its selection. Each selection must end inside its WHERE clause, because a further condition
// is appended with AND, and that condition uses the selection's own table alias.
struct TVandryTableDef {
  const char* Suffix;
  const char* Index;
  bool Primary;
  const char* Sql;
};

// The selections, in the order of TVandryWorkTable. :START and :END are the first day and
// the end of the last day.
const TVandryTableDef kVandryTables[] = {
    {"1", "ShopID;SlipID", true,
     "SELECT R.ShopID, R.SlipID, R.\"Date\", EXTRACT(YEAR FROM R.\"Date\") AS Y, EXTRACT(MONTH FROM R.\"Date\") AS M, "
     "CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END AS Tech, "
     "R.TechSalesWithoutTax, R.ItemSalesWithoutTax, R.Tax, R.TotalSalesWithoutTax, "
     "CASE WHEN R.CustomerTypeID=1 THEN 1 ELSE 0 END AS New, "
     "CASE WHEN R.CustomerTypeID=2 THEN 1 ELSE 0 END AS Ret, "
     "CASE WHEN R.CustomerTypeID=3 THEN 1 ELSE 0 END AS Fix, "
     "CASE WHEN R.IsShopCustomer=TRUE THEN 0 ELSE 1 END AS NotShopCustomer, "
     "R.CustomerTypeID, R.StaffID, R.NamedStaffID, "
     "CASE WHEN R.NamedStaffID<>0 THEN 1 ELSE 0 END AS NamedCnt, "
     "R.ReasonID, R.IntroducedType, R.IntroducedShopID, R.IntroducedStaffID, "
     "CASE WHEN R.IsClaim=TRUE THEN 0 ELSE 1 END AS NotClaim "
     "FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END"},
    {"2", "ShopID;SlipID;No", true,
     "SELECT T.ShopID, T.SlipID, T.\"No\", T.\"Date\", EXTRACT(YEAR FROM T.\"Date\") AS Y, "
     "EXTRACT(MONTH FROM T.\"Date\") AS M, T.LargeCategoryID, T.CategoryID, T.VisitTypeID, T.TechID, T.Price, "
     "T.Off, T.SalesWithoutTax, T.Tax, T.SalesWithTax, T.StaffID "
     "FROM \"Slip_T.db\" T WHERE T.\"Date\" BETWEEN :START AND :END"},
    {"St", "ShopID;StockID", true,
     "SELECT S.*, EXTRACT(YEAR FROM S.\"Date\") AS Y, EXTRACT(MONTH FROM S.\"Date\") AS M "
     "FROM \"Stock.db\" S WHERE S.\"Date\" BETWEEN :START AND :END "
     "AND (S.IgnoreTotal IS NULL OR S.IgnoreTotal=FALSE) AND S.OutKind=0"},
    {"AP", "ShopID;SlipID;ItemType;MenuID", false,
     "SELECT A.*, EXTRACT(YEAR FROM A.\"Date\") AS Y, EXTRACT(MONTH FROM A.\"Date\") AS M "
     "FROM \"Slip_AP.db\" A WHERE A.\"Date\" BETWEEN :START AND :END"},
    {"W", "ShopID;SlipID;WorkID", false,
     "SELECT W.*, EXTRACT(YEAR FROM W.\"Date\") AS Y, EXTRACT(MONTH FROM W.\"Date\") AS M "
     "FROM \"Slip_W.db\" W WHERE W.\"Date\" BETWEEN :START AND :END"},
};

// The enum value is the index, so the list, the enum and the destinations in MakeWorkTable must
// keep the same order.
const TVandryTableDef& VandryTableDef(TVandryWorkTable table) { return kVandryTables[static_cast<int>(table)]; }

}  // namespace

// The sheet number in the name keeps one sheet's tables from overwriting another's. A sheet of
// value 2 has its slips in "~Vandry2Pre_1.db".
QString VandryWorkTableName(TVandrySheet sheet, TVandryWorkTable table) {
  return QStringLiteral("~Vandry%1Pre_%2.db")
      .arg(static_cast<int>(sheet))
      .arg(QString::fromLatin1(VandryTableDef(table).Suffix));
}

TDModuleAnalyzeForVandry::TDModuleAnalyzeForVandry()
    : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableVandryPre_1(AddComponent<TTable>(QStringLiteral("TableVandryPre_1"))),
      TableVandryPre_2(AddComponent<TTable>(QStringLiteral("TableVandryPre_2"))),
      TableVandryPre_St(AddComponent<TTable>(QStringLiteral("TableVandryPre_St"))),
      TableVandryPre_AP(AddComponent<TTable>(QStringLiteral("TableVandryPre_AP"))),
      TableVandryPre_W(AddComponent<TTable>(QStringLiteral("TableVandryPre_W"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      QueryTech(AddComponent<TQuery>(QStringLiteral("QueryTech"))),
      QueryReturn(AddComponent<TQuery>(QStringLiteral("QueryReturn"))),
      QueryCustomerTypeCount(AddComponent<TQuery>(QStringLiteral("QueryCustomerTypeCount"))),
      QueryStaff(AddComponent<TQuery>(QStringLiteral("QueryStaff"))),
      QueryStock(AddComponent<TQuery>(QStringLiteral("QueryStock"))),
      QueryNamed(AddComponent<TQuery>(QStringLiteral("QueryNamed"))),
      QueryIntro(AddComponent<TQuery>(QStringLiteral("QueryIntro"))),
      QueryAP(AddComponent<TQuery>(QStringLiteral("QueryAP"))),
      QueryWork(AddComponent<TQuery>(QStringLiteral("QueryWork"))) {
  // batCopy is the resting mode; only the append branch of MakeWorkTable leaves it, and restores
  // it afterwards.
  BM_Pre.Mode = TBatchMode::batCopy;
  BM_Pre.Source = &QueryTool;
}

TDModuleAnalyzeForVandry* GetDModuleAnalyzeForVandry() { return GetDataModuleInstance<TDModuleAnalyzeForVandry>(); }

// Fills one work table with the rows from the start of the first day to the end of the last. With
// append the table must exist already, and the new rows must not repeat a primary key in it.
void TDModuleAnalyzeForVandry::MakeWorkTable(TVandrySheet sheet, TVandryWorkTable table, TDateTime start,
                                             TDateTime end, bool append, const QString& condition, int staffID) {
  const TVandryTableDef& def = VandryTableDef(table);
  // The parentheses are essential: the staff condition is a chain of ORs, and since AND binds
  // tighter, only its first part would be limited to the date range without them.
  const QString sql = QString::fromLatin1(def.Sql) + (condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(condition));
  const auto setParams = [&](TQuery& q) {
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(DateOf(start));
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndOfTheDay(end));
    // Only the staff sheet's conditions contain STAFFID, so the parameter is looked up and may be
    // absent.
    if (TParam* p = q.Params().FindParam(QStringLiteral("STAFFID"))) p->SetAsInteger(staffID);
  };
  TTable* destinations[] = {&TableVandryPre_1, &TableVandryPre_2, &TableVandryPre_St, &TableVandryPre_AP,
                            &TableVandryPre_W};
  TTable& destination = *destinations[static_cast<int>(table)];
  const QString name = VandryWorkTableName(sheet, table);
  const QString index = QString::fromLatin1(def.Index);
  if (append) {
    QueryTool.Close();
    QueryTool.SetSQLText(sql);
    setParams(QueryTool);
    destination.Close();
    destination.SetTableName(name);
    BM_Pre.Source = &QueryTool;
    BM_Pre.Destination = &destination;
    BM_Pre.Mode = TBatchMode::batAppend;
    // The destructor also runs when Execute throws. Without it the shared batch move would stay in
    // append mode for the next table that is to be made anew.
    struct TClose {
      TQuery& Query;
      TBatchMove& Move;
      ~TClose() {
        Query.Close();
        Move.Mode = TBatchMode::batCopy;
      }
    } close{QueryTool, BM_Pre};
    BM_Pre.Execute();
    return;
  }
  // A primary key goes in with the copy (a repeated key fails it); the other indexes follow.
  BM_Pre.PrimaryIndexFields = def.Primary ? index : QString();
  CopyToWorkTable(QueryTool, destination, BM_Pre, name, sql, setParams);
  if (!def.Primary) destination.AddIndex(QStringLiteral("Key"), index, 0);
}

// Only the slips are read for the year before (the 前年 rows); the technique lines and the
// stock movements of the range suffice, which halves the largest copy.
void TDModuleAnalyzeForVandry::MakeShopYearTables(TDateTime firstMonth, TDateTime lastMonth) {
  const TDateTime first = StartOfTheMonth(firstMonth);
  const TDateTime end = EndOfTheMonth(lastMonth);
  // The slips form one unbroken span. For January to June 2024 it runs from January 2023 to June
  // 2024, so the months between the two periods are copied as well.
  MakeWorkTable(TVandrySheet::Year, TVandryWorkTable::Slips, IncMonth(first, -12), end);
  MakeWorkTable(TVandrySheet::Year, TVandryWorkTable::TechLines, first, end);
  MakeWorkTable(TVandrySheet::Year, TVandryWorkTable::Stock, first, end);
}

// The month first (the table made anew), then the same month a year before appended.
void TDModuleAnalyzeForVandry::BuildMonthTables(int year, int month) {
  const TDateTime first = EncodeDate(year, month, 1);
  const TDateTime prior = IncMonth(first, -12);
  for (const TVandryWorkTable table : {TVandryWorkTable::Slips, TVandryWorkTable::TechLines, TVandryWorkTable::Stock}) {
    // The order matters, because this call replaces the table and the next one adds to it. Two
    // calls are used since a single date range would also take in the eleven months between; March
    // 2024 yields only March 2024 and March 2023.
    MakeWorkTable(TVandrySheet::Period, table, first, EndOfTheMonth(first));
    MakeWorkTable(TVandrySheet::Period, table, prior, EndOfTheMonth(prior), true);
  }
}

// Starts the staff tables over for a new range. The range is stored before the copy because
// CopyStaffRows takes it from the fields, as do later additions.
void TDModuleAnalyzeForVandry::MakeStaffYearTables(TDateTime firstMonth, TDateTime lastMonth, int staffID) {
  FStaffYearMembers.clear();
  FStaffYearStart = StartOfTheMonth(firstMonth);
  FStaffYearEnd = EndOfTheMonth(lastMonth);
  CopyStaffRows(staffID, false);
}

void TDModuleAnalyzeForVandry::AddStaffToYearTables(int staffID) {
  // Without tables there is no range to copy, and copying a member twice would double his approach
  // and work rows, which have no primary key to stop it.
  if (!StaffYearTablesMade() || StaffInYearTables(staffID)) return;
  CopyStaffRows(staffID, true);
}

// A slip is the member's when he is its main staff member, the nominated one or its
// introducer; one that is an earlier member's too is in the table already. An empty staff
// field is no member's.
void TDModuleAnalyzeForVandry::CopyStaffRows(int staffID, bool append) {
  // COALESCE matters because this test is negated below. With member 5 copied earlier, a slip with
  // an empty nominated field would give NULL for NULL IN (5); NOT keeps it NULL, and the new
  // member's slip would be left out. With -1 the test is plainly false.
  const auto slipOf = [](const QString& who) {
    return QStringLiteral("COALESCE(R.StaffID,-1) IN (%1) OR COALESCE(R.NamedStaffID,-1) IN (%1) OR "
                          "COALESCE(R.IntroducedStaffID,-1) IN (%1)")
        .arg(who);
  };
  QString slips = QStringLiteral("R.StaffID=:STAFFID OR R.NamedStaffID=:STAFFID OR R.IntroducedStaffID=:STAFFID");
  // A slip can belong to two members. If 5 is nominated and 8 is main staff, it came in with 5;
  // copying it again for 8 would repeat the primary key ShopID;SlipID.
  if (append && !FStaffYearMembers.empty()) {
    QStringList earlier;
    for (const int id : FStaffYearMembers) earlier << QString::number(id);
    slips = QStringLiteral("(%1) AND NOT (%2)").arg(slips, slipOf(earlier.join(u',')));
  }
  try {
    MakeWorkTable(TVandrySheet::Staff, TVandryWorkTable::Slips, FStaffYearStart, FStaffYearEnd, append, slips, staffID);
    // These lines carry a single staff ID, so no line can belong to two members and no exclusion
    // is needed.
    for (const TVandryWorkTable table : {TVandryWorkTable::Approach, TVandryWorkTable::Work})
      MakeWorkTable(TVandrySheet::Staff, table, FStaffYearStart, FStaffYearEnd, append,
                    table == TVandryWorkTable::Approach ? QStringLiteral("A.StaffID=:STAFFID")
                                                        : QStringLiteral("W.StaffID=:STAFFID"),
                    staffID);
  } catch (...) {
    // Half a member's rows may be there: the next fill builds the tables anew.
    FStaffYearMembers.clear();
    FStaffYearEnd = 0;
    // The error goes on to the caller, so the sheet does not read half-filled tables.
    throw;
  }
  // Entered only after all three copies have succeeded, since this set decides who is skipped
  // later and whose slips are excluded.
  FStaffYearMembers.insert(staffID);
}
