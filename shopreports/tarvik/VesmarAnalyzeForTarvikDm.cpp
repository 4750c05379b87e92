/*
 * Rebuilds one month of stored staff figures from the slips. BuildMonth clears the month, then
 * runs one step per figure; each step queries sums or counts grouped by staff member and hands
 * them to StoreValue, which merges them into a single row per person. The names and tax data come
 * last, because they are filled only into rows the earlier steps made. The steps share QueryTool,
 * so each closes it before setting its own SQL, and they need the stored table open, which
 * BuildMonth sees to.
 */
#include "shopreports/tarvik/VesmarAnalyzeForTarvikDm.h"

#include "analyses/data/VesmarReturnRateDm.h"
#include "core/settings/VesmarEnvironments.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"

#include <QHash>

// The SQL texts below spell this name out instead of using the constant, so a rename has to change
// them as well.
const QString TDModuleTarvik::TableName = QStringLiteral("Gb_StaffTotal_Nimbra.db");

namespace {

// The first work table feeds the query that fills the second. Both names are also written out in
// the SQL of StoreReturnCount.
const QString kTarvikVisits = QStringLiteral("~StaffTotal_Nimbra_Ret_1.db");
const QString kTarvikReturns = QStringLiteral("~StaffTotal_Nimbra_Ret_2.db");

TDateTime TarvikMonthStart(int year, int month) { return EncodeDate(year, month, 1); }
// Going to the first of the next month and back one day gives the right length for any month:
// 2024/2 goes to 1 March and back to 29 February, and December passes through 1 January of the
// next year.
TDateTime TarvikMonthEnd(int year, int month) { return IncMonth(TarvikMonthStart(year, month), 1) - 1; }

}  // namespace

TDModuleTarvik::TDModuleTarvik()
    : TableGb_StaffTotal_Nimbra(AddComponent<TTable>(QStringLiteral("TableGb_StaffTotal_Nimbra"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableTemp(AddComponent<TTable>(QStringLiteral("TableTemp"))) {
  BMTemp.Mode = TBatchMode::batCopy;
  BMTemp.Source = &QueryTool;
  BMTemp.Destination = &TableTemp;
  TTable& t = TableGb_StaffTotal_Nimbra;
  t.SetTableName(TableName);
  TFieldDefs& defs = t.FieldDefs();
  defs.Clear();
  defs.AddParadox(QStringLiteral("Year"), QStringLiteral("S"));
  defs.AddParadox(QStringLiteral("Month"), QStringLiteral("S"));
  defs.AddParadox(QStringLiteral("StaffID"), QStringLiteral("S"));
  defs.AddParadox(QStringLiteral("ShopID"), QStringLiteral("S"));
  defs.AddParadox(QStringLiteral("スタッフ名"), QStringLiteral("A60"));
  defs.AddParadox(QStringLiteral("店舗名"), QStringLiteral("A60"));
  defs.AddParadox(QStringLiteral("TaxType"), QStringLiteral("S"));
  defs.AddParadox(QStringLiteral("TaxRate"), QStringLiteral("N"));
  defs.AddParadox(QStringLiteral("再来数"), QStringLiteral("I"));
  defs.AddParadox(QStringLiteral("指名売上"), QStringLiteral("$"));
  defs.AddParadox(QStringLiteral("紹介客数"), QStringLiteral("I"));
  defs.AddParadox(QStringLiteral("技術AP売上"), QStringLiteral("$"));
  defs.AddParadox(QStringLiteral("店販売上"), QStringLiteral("$"));
  defs.AddParadox(QStringLiteral("リーフ総回収数"), QStringLiteral("I"));
  defs.AddParadox(QStringLiteral("アシスタント指名"), QStringLiteral("I"));
  defs.AddParadox(QStringLiteral("新規再来率"), QStringLiteral("N"));
  t.IndexDefs().Clear();
  // StoreValue finds rows by this full key, and StoreStaffNames sets its range on the first two
  // fields, so the field order matters to both.
  t.IndexDefs().Add(QString(), QStringLiteral("Year;Month;StaffID"), ixPrimary);
}

TDModuleTarvik* GetDModuleTarvik() { return GetDataModuleInstance<TDModuleTarvik>(); }

// Fills the START and END parameters; the queries use them with BETWEEN, so the first and the last
// day of the month both count.
void TDModuleTarvik::BindMonth(TQuery& query, int Year, int Month) {
  query.ParamByName(QStringLiteral("START")).SetAsDate(TarvikMonthStart(Year, Month));
  query.ParamByName(QStringLiteral("END")).SetAsDate(TarvikMonthEnd(Year, Month));
}

// The table is closed before the check and stays closed afterwards; BuildMonth opens it once the
// old rows are gone.
bool TDModuleTarvik::EnsureTable() {
  TableGb_StaffTotal_Nimbra.Close();
  if (TableGb_StaffTotal_Nimbra.Exists()) return false;
  TableGb_StaffTotal_Nimbra.CreateTable();
  return true;
}

int TDModuleTarvik::DeleteMonth(int Year, int Month) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  // Year and Month are quoted because they are also SQL words.
  QueryTool.SetSQLText(QStringLiteral("DELETE FROM \"Gb_StaffTotal_Nimbra.db\" D "
                                      "WHERE (D.\"Year\" = :YEAR) AND (D.\"Month\" = :MONTH)"));
  QueryTool.ParamByName(QStringLiteral("YEAR")).SetAsInteger(Year);
  QueryTool.ParamByName(QStringLiteral("MONTH")).SetAsInteger(Month);
  QueryTool.ExecSQL();
  return 0;
}

// Lets the steps run independently: whichever has a value for a staff member first appends the
// row, and later ones edit it, touching only their own field. If staff 7 has named sales and 2
// introductions, the first step appends the row with 指名売上 and the second finds it and adds 紹介客数.
// The table must be open on its primary index for FindKey.
void TDModuleTarvik::StoreValue(int Year, int Month, int staffID, const std::function<void(TTable&)>& set) {
  TTable& t = TableGb_StaffTotal_Nimbra;
  if (t.FindKey({Year, Month, staffID})) {
    t.Edit();
  } else {
    t.Append();
    t.FieldByName(QStringLiteral("Year")).SetAsInteger(Year);
    t.FieldByName(QStringLiteral("Month")).SetAsInteger(Month);
    t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(staffID);
  }
  try {
    set(t);
    t.Post();
  } catch (...) {
    // Cancel drops the half-made change, so the table is not left in edit or insert state when the
    // error reaches BuildMonth.
    t.Cancel();
    throw;
  }
}

// Unlike StoreIntroduceCount, this query does not filter the staff ID, so visits without a
// nominated staff member also produce a row under ID 0, which BuildMonth deletes at the end.
void TDModuleTarvik::StoreNamedSales(int Year, int Month) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral("SELECT V.NamedStaffID, SUM(V.TechSalesWithoutTax) AS NamedSales "
                                      "FROM \"Slip_V.db\" V WHERE (V.\"Date\" BETWEEN :START AND :END) "
                                      "GROUP BY V.NamedStaffID"));
  BindMonth(QueryTool, Year, Month);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const Currency sales = QueryTool.FieldByName(QStringLiteral("NamedSales")).AsCurrency();
    StoreValue(Year, Month, QueryTool.FieldByName(QStringLiteral("NamedStaffID")).AsInteger(),
               [&](TTable& t) { t.FieldByName(QStringLiteral("指名売上")).SetAsCurrency(sales); });
  }
}

void TDModuleTarvik::StoreIntroduceCount(int Year, int Month) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral("SELECT R.IntroducedStaffID, COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R "
                                      "WHERE (R.\"Date\" BETWEEN :START AND :END) AND (R.IntroducedStaffID > 0) "
                                      "GROUP BY R.IntroducedStaffID"));
  BindMonth(QueryTool, Year, Month);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const int count = QueryTool.FieldByName(QStringLiteral("CNT")).AsInteger();
    StoreValue(Year, Month, QueryTool.FieldByName(QStringLiteral("IntroducedStaffID")).AsInteger(),
               [&](TTable& t) { t.FieldByName(QStringLiteral("紹介客数")).SetAsInteger(count); });
  }
}

void TDModuleTarvik::StoreApproachSales(int Year, int Month) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  // Every kind of retail approach (item type other than 0) adds up into one figure, so that
  // the last kind read does not hide the others.
  QueryTool.SetSQLText(QStringLiteral("SELECT (CASE WHEN AP.ItemType = 0 THEN 0 ELSE 1 END) AS ItemType, AP.StaffID, "
                                      "SUM(AP.ApSales) AS ApSales FROM \"Slip_Ap.db\" AP "
                                      "WHERE (AP.\"Date\" BETWEEN :START AND :END) "
                                      "GROUP BY (CASE WHEN AP.ItemType = 0 THEN 0 ELSE 1 END), AP.StaffID"));
  BindMonth(QueryTool, Year, Month);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const Currency sales = QueryTool.FieldByName(QStringLiteral("ApSales")).AsCurrency();
    // Each staff member has at most two result rows, one per field. With sales of 3000 for type 0,
    // 1000 for type 1 and 500 for type 2, technique gets 3000 and retail 1500. An item type that
    // is null fails the = 0 test in the SQL and counts as retail.
    const QString field = QueryTool.FieldByName(QStringLiteral("ItemType")).AsInteger() == 0
                              ? QStringLiteral("技術AP売上")
                              : QStringLiteral("店販売上");
    StoreValue(Year, Month, QueryTool.FieldByName(QStringLiteral("StaffID")).AsInteger(),
               [&](TTable& t) { t.FieldByName(field).SetAsCurrency(sales); });
  }
}

void TDModuleTarvik::StoreReturnRateOfType(int Year, int Month, int customerType, const QString& fieldName) {
  int year = 0, month = 0;
  // The rate is measured on the shifted month but stored under the month being built. With a shift
  // of 3, building 2024/5 reads the customers of 2024/2 and writes to the rows of 2024/5.
  ShiftMonthForReturnRate(Year, Month, year, month);
  const TSalaryEnv& salary = Environment->Salary;
  TQuery& q = GetDModuleReturnRate()->GetReturnRateByStaff(static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                                                           customerType, salary.DaysOfReturnRate,
                                                           salary.VisitTypeOfReturnRate, 0, 1);
  TDataSetCloser closer(q);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int customers = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
    const int returns = q.FieldByName(QStringLiteral("ReturnCount")).AsInteger();
    StoreValue(Year, Month, q.FieldByName(QStringLiteral("StaffID")).AsInteger(), [&](TTable& t) {
      // 3 returns out of 8 customers give 37.5; the cast to double keeps the division from being
      // cut to 0. Without customers the field is left unset, though StoreValue still finds or adds
      // the row.
      if (customers > 0) t.FieldByName(fieldName).SetAsFloat(double(returns) / customers * 100);
    });
  }
}

void TDModuleTarvik::StoreNewReturnRate(int Year, int Month) {
  StoreReturnRateOfType(Year, Month, 1, QStringLiteral("新規再来率"));
}

// Works in three steps: collect the month's visits, join each to the latest earlier slip of the
// same customer, then count per staff member those within the day limit. A visit on 20 May with
// earlier slips on 1 March and 10 April gets LastD 10 April and Span 40, so it counts with a limit
// of 60 but not with 30.
void TDModuleTarvik::StoreReturnCount(int Year, int Month) {
  CopyToWorkTable(QueryTool, TableTemp, BMTemp, kTarvikVisits,
                  QStringLiteral("SELECT V.ShopID, V.SlipID, V.CustomerShopID, V.CustomerID, V.\"Date\", V.StaffID "
                                 "FROM \"Slip_V.db\" V WHERE (V.\"Date\" BETWEEN :START AND :END) "
                                 "AND (V.IsClaim IS NULL OR V.IsClaim = FALSE) "
                                 "AND (V.IsShopCustomer IS NULL OR V.IsShopCustomer = FALSE)"),
                  [&](TQuery& q) { BindMonth(q, Year, Month); });
  // The join drops visits whose customer has no earlier slip, so first visits never count. The
  // date test is strict, so another slip of the same day is not taken as the previous visit. A
  // null IsClaim is treated as no claim.
  CopyToWorkTable(QueryTool, TableTemp, BMTemp, kTarvikReturns,
                  QStringLiteral("SELECT T1.ShopID, T1.SlipID, T1.CustomerShopID, T1.CustomerID, T1.\"Date\", T1.StaffID, "
                                 "MAX(R.\"Date\") AS LastD, T1.\"Date\" - MAX(R.\"Date\") AS Span "
                                 "FROM \"~StaffTotal_Nimbra_Ret_1.db\" T1, \"Slip_R.db\" R "
                                 "WHERE (T1.CustomerShopID = R.CustomerShopID) AND (T1.CustomerID = R.CustomerID) "
                                 "AND (R.\"Date\" < T1.\"Date\") AND (R.IsClaim IS NULL OR R.IsClaim = FALSE) "
                                 "GROUP BY T1.ShopID, T1.SlipID, T1.CustomerShopID, T1.CustomerID, T1.\"Date\", T1.StaffID"),
                  {});
  TableTemp.Close();
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral("SELECT T2.StaffID, COUNT(T2.SlipID) AS CNT FROM \"~StaffTotal_Nimbra_Ret_2.db\" T2 "
                                      "WHERE (T2.Span <= :SPAN) GROUP BY T2.StaffID"));
  QueryTool.ParamByName(QStringLiteral("SPAN")).SetAsInteger(Environment->Salary.DaysOfReturnRate);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const int count = QueryTool.FieldByName(QStringLiteral("CNT")).AsInteger();
    StoreValue(Year, Month, QueryTool.FieldByName(QStringLiteral("StaffID")).AsInteger(),
               [&](TTable& t) { t.FieldByName(QStringLiteral("再来数")).SetAsInteger(count); });
  }
}

// Has to run after the figures, since it only completes rows that exist and adds none. The staff
// master is read into a hash first, so each row needs a lookup instead of a query of its own.
void TDModuleTarvik::StoreStaffNames(int Year, int Month) {
  uint8_t taxType = 0;
  double taxRate = 0;
  LookUpPeriodTax(0, 999, TarvikMonthStart(Year, Month), TarvikMonthEnd(Year, Month), 0, taxType, taxRate);

  struct TStaffOfMaster {
    QString Name, ShopName;
    int ShopID = 0;
  };
  QHash<int, TStaffOfMaster> master;
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // The join on ShopID leaves out staff whose shop is not in Shop.db; they are then treated like
    // IDs the master lacks.
    QueryTool.SetSQLText(QStringLiteral("SELECT S.StaffID, S.FamilyName + ' ' + S.FirstName AS StaffName, S.ShopID, "
                                        "P.ShopName FROM \"Staff.db\" S, \"Shop.db\" P WHERE (S.ShopID = P.ShopID)"));
    QueryTool.Open();
    for (; !QueryTool.Eof(); QueryTool.Next())
      master.insert(QueryTool.FieldByName(QStringLiteral("StaffID")).AsInteger(),
                    {QueryTool.FieldByName(QStringLiteral("StaffName")).AsString(),
                     QueryTool.FieldByName(QStringLiteral("ShopName")).AsString(),
                     QueryTool.FieldByName(QStringLiteral("ShopID")).AsInteger()});
  }

  TTable& t = TableGb_StaffTotal_Nimbra;
  // Limits the loop to the rows of this month. The fields written below are not part of the key,
  // so posting does not move a row within the range while it is being walked.
  t.SetRange({Year, Month}, {Year, Month});
  struct TRangeEnd {
    TTable& Table;
    // The destructor lifts the range on an exception too; left on, it would hide the other months
    // from later use of the table.
    ~TRangeEnd() { Table.CancelRange(); }
  } rangeEnd{t};
  for (t.First(); !t.Eof(); t.Next()) {
    const auto found = master.constFind(t.FieldByName(QStringLiteral("StaffID")).AsInteger());
    // The row keeps its figures, and its name, shop and tax fields stay empty.
    if (found == master.constEnd()) continue;
    t.Edit();
    try {
      t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(found->ShopID);
      t.FieldByName(QStringLiteral("スタッフ名")).SetAsString(found->Name);
      t.FieldByName(QStringLiteral("店舗名")).SetAsString(found->ShopName);
      t.FieldByName(QStringLiteral("TaxType")).SetAsInteger(taxType);
      t.FieldByName(QStringLiteral("TaxRate")).SetAsFloat(taxRate);
      t.Post();
    } catch (...) {
      t.Cancel();
      throw;
    }
  }
}

// The table is created before the transaction starts, so a rollback concerns only the rows. After
// that the order is fixed: delete, store the figures, add the names, remove unusable IDs, commit.
void TDModuleTarvik::BuildMonth(int Year, int Month) {
  EnsureTable();
  // The month is replaced as a whole or not at all.
  TDbTransaction transaction(Session());
  DeleteMonth(Year, Month);
  // Declared after the transaction, so on an error it is destroyed first: the table is closed
  // before the transaction ends without its commit.
  TDataSetCloser closeTable(TableGb_StaffTotal_Nimbra);
  TableGb_StaffTotal_Nimbra.Open();
  StoreNamedSales(Year, Month);
  StoreIntroduceCount(Year, Month);
  StoreApproachSales(Year, Month);
  StoreNewReturnRate(Year, Month);
  StoreReturnCount(Year, Month);
  StoreStaffNames(Year, Month);
  TableGb_StaffTotal_Nimbra.Close();
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // This has no month condition, so it clears staff IDs of 0 or below from every month, not just
    // the one built.
    QueryTool.SetSQLText(QStringLiteral("DELETE FROM \"Gb_StaffTotal_Nimbra.db\" WHERE StaffID <= 0"));
    QueryTool.ExecSQL();
  }
  // Reached only when every step has succeeded; an exception above skips it, and the month keeps
  // its former rows.
  transaction.Commit();
}
