/*
 * Finds each counted visit's previous visit with SQL and turns the result into one count per staff
 * member in the in-memory set CDSStaff. BuildStaffReturnCount drives it: it empties the set, has
 * BuildLastVisitTables write the two work tables, adds the active staff with 0, lays the counts
 * over them and at last fills in names that are still blank. The order matters, because the second
 * work table is read from the first and the counts are read from the second. QuerySrc, TableDest
 * and BMPre serve both copies, and QueryTotal serves both reads one after the other.
 */
#include "shopreports/frellin/VesmarAnalyzeForFrellinDm.h"

#include "core/model/ShopClasses.h"
#include "reports/VesmarOriginalSheet.h"

namespace {

// The SQL texts below spell these table names out again, so a new name has to be put in both
// places.
const QString kFrellinVisits = QStringLiteral("~frl_001.db");
const QString kFrellinPrevious = QStringLiteral("~frl_002.db");

}  // namespace

TDModuleAnalyzeForFrellin::TDModuleAnalyzeForFrellin()
    : QuerySrc(AddComponent<TQuery>(QStringLiteral("QuerySrc"))),
      TableDest(AddComponent<TTable>(QStringLiteral("TableDest"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      CDSStaff(AddComponent<TMemDataSet>(QStringLiteral("CDSStaff"))) {
  BMPre.Mode = TBatchMode::batCopy;
  BMPre.Source = &QuerySrc;
  BMPre.Destination = &TableDest;
  CDSStaff.AddFieldDef(QStringLiteral("ID"), TFieldType::ftSmallint);
  CDSStaff.AddFieldDef(QStringLiteral("担当者"), TFieldType::ftString, 40);
  // A whole number, not a 16-bit one: all shops over years may pass 32,767 returns.
  CDSStaff.AddFieldDef(QStringLiteral("再来客数"), TFieldType::ftInteger);
}

TDModuleAnalyzeForFrellin* GetDModuleAnalyzeForFrellin() { return GetDataModuleInstance<TDModuleAnalyzeForFrellin>(); }

// A visit whose claim flag is empty (rows older than the flag) is no claim, as in the analyses.
void TDModuleAnalyzeForFrellin::BuildLastVisitTables(int startShopID, int endShopID, TDateTime startDate,
                                                     TDateTime endDate) {
  // Only the first statement has parameters; the second reads rows that are already limited to the
  // range and so gets no binder.
  const auto range = [=](TQuery& q) { SetSheetRangeParams(q, startShopID, endShopID, startDate, endDate); };
  // V1 is the counted visit and V2 every earlier row of the same customer. V2 has no limit of shop
  // or period, so a previous visit before the start date is found too. With visits on 3 March, 10
  // April and 20 May and May as the period, LastD is 10 April. A first visit has no V2 partner and
  // drops out of the join, and so does a partner of the same date, because the comparison is
  // strict.
  CopyToWorkTable(QuerySrc, TableDest, BMPre, kFrellinVisits,
                  QStringLiteral("SELECT V1.ShopID, V1.SlipID, V1.CustomerShopID, V1.CustomerID, V1.StaffID, "
                                 "V1.CustomerTypeID, V1.\"Date\", MAX(V2.\"Date\") AS LastD "
                                 "FROM \"Slip_V.db\" V1, \"Slip_V.db\" V2 "
                                 "WHERE (V1.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "AND (V1.\"Date\" BETWEEN :START AND :END) "
                                 "AND (V1.CustomerShopID = V2.CustomerShopID) AND (V1.CustomerID = V2.CustomerID) "
                                 "AND (V1.\"Date\" > V2.\"Date\") "
                                 "AND (V1.IsClaim IS NULL OR V1.IsClaim = FALSE) AND (V1.IsShopCustomer = FALSE) "
                                 "GROUP BY V1.ShopID, V1.SlipID, V1.CustomerShopID, V1.CustomerID, V1.StaffID, "
                                 "V1.CustomerTypeID, V1.\"Date\""),
                  range);
  // Both sides have a StaffID. S.* stands first and keeps the plain name, while the one from V
  // becomes StaffID_1, so swapping the two would count the wrong visit's staff. The claim test
  // comes after LastD is fixed: a claim on that date is dropped without a search for a still
  // earlier visit.
  CopyToWorkTable(QuerySrc, TableDest, BMPre, kFrellinPrevious,
                  QStringLiteral("SELECT S.*, V.* FROM \"~frl_001.db\" S LEFT OUTER JOIN \"Slip_V.db\" V "
                                 "ON (S.CustomerShopID = V.CustomerShopID AND S.CustomerID = V.CustomerID "
                                 "AND S.\"LastD\" = V.\"Date\") "
                                 "WHERE V.SlipID IS NOT NULL AND (V.IsClaim IS NULL OR V.IsClaim = FALSE)"),
                  {});
}

void TDModuleAnalyzeForFrellin::BuildStaffReturnCount(int startShopID, int endShopID, TDateTime startDate,
                                                      TDateTime endDate, uint8_t) {
  ResetResultSet(CDSStaff);
  CDSStaff.FieldByName(QStringLiteral("再来客数")).DisplayFormat = QStringLiteral(",0");
  BuildLastVisitTables(startShopID, endShopID, startDate, endDate);

  // The fields are looked up once and then used for whichever row the set stands on, through all
  // three passes below.
  TField& id = CDSStaff.FieldByName(QStringLiteral("ID"));
  TField& name = CDSStaff.FieldByName(QStringLiteral("担当者"));
  TField& count = CDSStaff.FieldByName(QStringLiteral("再来客数"));
  {
    // The closer ends with its block, so QueryTotal is closed before the next block gives it
    // another statement.
    TDataSetCloser closer(QueryTotal);
    QueryTotal.Close();
    QueryTotal.SetSQLText(QStringLiteral(
        "SELECT S.StaffID, S.FamilyName, S.FirstName FROM \"Staff.db\" S "
        "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (S.Status = 0 OR S.Status IS NULL) "
        "AND (S.StaffID > 0)"));
    SetSheetRangeParams(QueryTotal, startShopID, endShopID, startDate, endDate);
    QueryTotal.Open();
    for (; !QueryTotal.Eof(); QueryTotal.Next()) {
      // Active staff get their row before any count is known, so that someone without a return
      // still shows 0.
      CDSStaff.Append();
      id.SetAsInteger(QueryTotal.FieldByName(QStringLiteral("StaffID")).AsInteger());
      name.SetAsString(QueryTotal.FieldByName(QStringLiteral("FamilyName")).AsString() + u' ' +
                       QueryTotal.FieldByName(QStringLiteral("FirstName")).AsString());
      count.SetAsInteger(0);
      PostResultRow(CDSStaff);
    }
  }
  {
    // The shop number is moved ten digits up to make one key of shop and slip: shop 3 with slip
    // 125 gives 30000000125, distinct from slip 125 of shop 4.
    TDataSetCloser closer(QueryTotal);
    QueryTotal.Close();
    // A visit counts once for each staff member of the previous visit, however many visit
    // types either visit had (a visit's rows and the previous visit's rows pair up in the
    // work table); slips are told apart by shop and number.
    QueryTotal.SetSQLText(QStringLiteral("SELECT D.StaffID_1 AS StaffID, COUNT(DISTINCT D.ShopID * 10000000000 + D.SlipID) AS CNT "
                                         "FROM \"~frl_002.db\" D GROUP BY D.StaffID_1"));
    QueryTotal.Open();
    for (; !QueryTotal.Eof(); QueryTotal.Next()) {
      const int staffID = QueryTotal.FieldByName(QStringLiteral("StaffID")).AsInteger();
      if (staffID <= 0) continue;
      // A previous staff member who is not among the active staff of the range has no row yet and
      // gets one here, with the name left blank for the last pass.
      EditOrAppendByID(CDSStaff, staffID);
      // The count is set, not added, because the grouping yields one row per staff ID.
      count.SetAsInteger(QueryTotal.FieldByName(QStringLiteral("CNT")).AsInteger());
      PostResultRow(CDSStaff);
    }
  }
  for (CDSStaff.First(); !CDSStaff.Eof(); CDSStaff.Next()) {
    // The trim is needed because a name built above holds at least the space between its two
    // parts, even when both are empty.
    if (!name.AsString().trimmed().isEmpty()) continue;
    const int staffID = id.AsInteger();
    const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
    CDSStaff.Edit();
    name.SetAsString(staff ? staff->GetFullName() : QString::number(staffID));
    PostResultRow(CDSStaff);
  }
  // Leaves the set on its first row for whoever reads it next.
  CDSStaff.First();
}
