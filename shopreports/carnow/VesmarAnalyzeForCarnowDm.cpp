/*
 * Computes the figures of the daily and monthly shop reports from the slip tables and keeps the
 * monthly targets and planned open days they are compared with. The loaders clear the record they
 * are given, run their statements one after another through the shared QueryAnalyze and add up the
 * rows, so a result must be read before the next statement is opened. A visit type below 1 means
 * all visit types throughout, and for sales and targets this also changes the table that is read.
 * Targets are held per visit type and as one sheet per shop; saving one visit type rebuilds the
 * shop's sheet from the sum of all its types. Each save runs inside one transaction.
 */
#include "shopreports/carnow/VesmarAnalyzeForCarnowDm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "backoffice/shopdaily/ShopDailySalesData.h"
#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/ValueTables.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"

#include <cmath>

namespace {

// The statement in LoadDailyFigures that reads this work table back spells the name out again, so
// both places must change together.
const QString kSlipsOfPeriod = QStringLiteral("~Ana_W01.db");

// A claim flag left empty (rows older than the flag) is no claim.
const QString kNoClaimV = QStringLiteral("(V.IsClaim IS NULL OR V.IsClaim = FALSE)");

// Turns one visit type into a range: type 3 binds 3 to 3, while 0 or less binds 0 to 9999 and so
// takes in every type in that span. The parameters are looked up with FindParam because some
// statements, such as the ones on Slip_R.db and D_Staff.db, have no visit-type condition; those
// are left as they are.
void BindVisitTypes(TQuery& q, int visitTypeID) {
  if (TParam* p = q.Params().FindParam(QStringLiteral("STARTVISITTYPEID"))) p->SetAsInteger(visitTypeID >= 1 ? visitTypeID : 0);
  if (TParam* p = q.Params().FindParam(QStringLiteral("ENDVISITTYPEID"))) p->SetAsInteger(visitTypeID >= 1 ? visitTypeID : 9999);
}

// Opens the statement for the shop range, the period and the visit-type range.
void OpenRange(TQuery& q, const QString& sql, int startShopID, int endShopID, TDateTime start, TDateTime end,
               int visitTypeID) {
  // The text has to be set before the binding, since the parameters belong to the statement. Each
  // call replaces the previous result of the same query, so callers read their columns before they
  // call again.
  q.Close();
  q.SetSQLText(sql);
  SetSheetRangeParams(q, startShopID, endShopID, start, end);
  BindVisitTypes(q, visitTypeID);
  q.Open();
}

Currency CurrOf(TQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsCurrency(); }
int IntOf(TQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsInteger(); }

// The tax in which the slips of the shops and the period were entered: amounts entered with
// tax (type 2) are taken without it, as the shop daily total takes them.
struct TCarnowPeriodTax {
  // One type and one rate stand for the whole period and shop range. They are looked up once in
  // the constructor, with the times of day cut off the two dates.
  uint8_t Type = 0;
  double Rate = 0;
  TCarnowPeriodTax(int startShopID, int endShopID, TDateTime start, TDateTime end) {
    LookUpPeriodTax(startShopID, endShopID, DateOf(start), DateOf(end), 0, Type, Rate);
  }
  // Callers pass sums that are already added up by the database, not single slips, so the split is
  // made once per figure.
  Currency Net(Currency amount) const { return SplitByPeriodTax(Type, Rate, amount).Net; }
};

// The three items of a shop's monthly target sheet that the daily report reads.
const QString kTargetTech = QStringLiteral("技術売上");
const QString kTargetItem = QStringLiteral("店販売上");
// Only written here: SaveShopTarget stores technique plus retail under this name, and LoadTarget
// adds up the two parts without reading it.
const QString kTargetTotal = QStringLiteral("総売上");
const QString kTargetCustomers = QStringLiteral("客数");

}  // namespace

// ---- the records ------------------------------------------------------------------------------

void TAnalyzeParamsForCarnow::Create() {
  TNumberedObject::Create();
  Clear();
}

// Puts the record back to zero for today and the current shop. Any figure set earlier is lost, so
// values that LoadDailyFigures does not fill must be set after it has run, not before.
void TAnalyzeParamsForCarnow::Clear() {
  OtherCashBalance = TotalSalesWithTax = CashSalesWithTax = TotalSalesWithoutTax = ItemSalesWithoutTax = Tax =
      PermSales = TechSalesWithoutTax = CardSalesWithTax = MorningMoney = CashSales = Currency();
  CardCount = FemaleCount = CustomerCount = CashCount = PermCustomerCount = NewCustomerCount = ColorCustomerCount =
      ShopCustomerCount = RepeatCustomerCount = ItemCustomerCount = TechCustomerCount = IntroducedCustomerCount =
          ItemSalesCount = TreatmentCustomerCount = MaleCount = FixedCustomerCount = ItemOnlyCustomerCount =
              ClaimCount = 0;
  StaffCount = 0;
  // The scope operator is needed because the member Date hides the global function of the same
  // name.
  Date = ::Date();
  Shop = CurrentShop;
  ClearMoneyCount(MoneyCount);
}

// The three amounts are not set by LoadDailyFigures, which fills CashSalesWithTax but not
// CashSales. They are zero after a load until the caller puts them in.
Currency TAnalyzeParamsForCarnow::GetBookCash() const { return CashSales + OtherCashBalance + MorningMoney; }

Currency TAnalyzeParamsForCarnow::GetCountedCash() const { return GetMoneyCountTotal(MoneyCount); }

void TTargetForCarnow::Create() {
  TNumberedObject::Create();
  Clear();
}

// Leaves the target disabled, which readers take as "no target for this month". A loader enables
// it only once it has found one, so a target of zero can be told from none at all.
void TTargetForCarnow::Clear() {
  TechSalesWithoutTax = ItemSalesWithoutTax = Currency();
  CustomerCount = Month = Year = 0;
  SetEnabled(false);
}

// Technique sales alone are divided; retail sales are left out. No customers gives zero instead of
// a division by zero. The division is done on the raw fixed-point number and rounded half away
// from zero in its last digit: raw 5 over 2 customers gives raw 3.
Currency TTargetForCarnow::GetSalesPerCustomer() const {
  if (CustomerCount == 0) return Currency();
  return Currency::FromRaw(static_cast<int64_t>(
      std::llround(static_cast<long double>(TechSalesWithoutTax.Raw()) / static_cast<long double>(CustomerCount))));
}

void TManthlyShopParamForCarnow::Create() {
  TNumberedObject::Create();
  Clear();
}

// Year and month are zeroed too, so a loader has to set them again after this call, as
// LoadShopMonths does.
void TManthlyShopParamForCarnow::Clear() {
  OpenDays = Month = Year = Days = 0;
  SetEnabled(false);
}

// ---- the module -------------------------------------------------------------------------------

TDModuleAnalyzeForCarnow::TDModuleAnalyzeForCarnow()
    : QueryAnalyze(AddComponent<TQuery>(QStringLiteral("QueryAnalyze"))),
      QueryPre(AddComponent<TQuery>(QStringLiteral("QueryPre"))),
      TablePre(AddComponent<TTable>(QStringLiteral("TablePre"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      TableTotal(AddComponent<TTable>(QStringLiteral("TableTotal"))),
      CDSStaff(AddComponent<TMemDataSet>(QStringLiteral("CDSStaff"))),
      FItemGroups(std::make_unique<TVesmarValueItemGroupList>()) {
  // LoadDailyFigures hands QueryPre, TablePre and this batch move to CopyToWorkTable as one set.
  // The move holds plain pointers to the module's own components.
  BM_PRE.Mode = TBatchMode::batCopy;
  BM_PRE.Source = &QueryPre;
  BM_PRE.Destination = &TablePre;
  BMR01.Mode = TBatchMode::batCopy;
  BMR01.Source = &QueryTotal;
  BMR01.Destination = &TableTotal;
}

TDModuleAnalyzeForCarnow::~TDModuleAnalyzeForCarnow() = default;

void TDModuleAnalyzeForCarnow::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  GetDModuleAnalyze();
}

TDModuleAnalyzeForCarnow* GetDModuleAnalyzeForCarnow() { return GetDataModuleInstance<TDModuleAnalyzeForCarnow>(); }

// ---- daily figures ----------------------------------------------------------------------------

void TDModuleAnalyzeForCarnow::LoadDailyFigures(int StartShopID, int EndShopID, int VisitTypeID, TDateTime Start,
                                                TDateTime End, TAnalyzeParamsForCarnow& Params) {
  // Date and Shop are not taken from the arguments: after the load they hold today and the current
  // shop, whatever period or shop range was asked for.
  Params.Clear();
  const bool oneType = VisitTypeID >= 1;
  TQuery& q = QueryAnalyze;
  TDataSetCloser closer(q);

  // Customers: one row per slip (all visit types) or per visit row of the type.
  QString rows;
  if (!oneType) {
    // With all visit types a slip may hold several visit rows but is one customer, so the rows are
    // grouped by shop and slip first. A slip with two visit rows counts once; if their customer
    // types are 2 and 3, MAX makes it a type 3 customer. Claim rows drop out before the grouping,
    // so a slip with one claim row and one ordinary row still counts.
    CopyToWorkTable(
        QueryPre, TablePre, BM_PRE, kSlipsOfPeriod,
        QStringLiteral("SELECT V.ShopID, V.SlipID, MAX(V.CustomerTypeID) AS CustomerTypeID, "
                       "MAX(V.CustomerID) AS CustomerID, "
                       "MAX(CASE WHEN V.IsShopCustomer = TRUE THEN 1 ELSE 0 END) AS IsShopCustomer, "
                       "MAX(V.\"Date\") AS D, 0 AS IsClaim, "
                       "CASE WHEN MAX(V.CustomerTypeID) = 1 THEN 1 ELSE 0 END AS IsNew "
                       "FROM \"Slip_V.db\" V "
                       "WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) "
                       "AND ") +
            kNoClaimV + QStringLiteral(" GROUP BY V.ShopID, V.SlipID"),
        [&](TQuery& s) { SetSheetRangeParams(s, StartShopID, EndShopID, Start, End); });
    // The columns kept here carry the same names as those of the single-type branch, so the two
    // statements below work on either source. IsShopCustomer is already 1 or 0 in both.
    rows = QStringLiteral("(SELECT W.ShopID, W.CustomerID, W.CustomerTypeID, W.IsShopCustomer FROM \"~Ana_W01.db\" W "
                          "WHERE (W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (W.D BETWEEN :START AND :END))");
  } else {
    // For a single type the visit rows are read directly and the work table is not filled. Each
    // row of the type is one customer, so a slip with rows of two types is counted under each of
    // them when the types are asked for one by one.
    rows = QStringLiteral("(SELECT V.ShopID, V.CustomerID, V.CustomerTypeID, "
                          "CASE WHEN V.IsShopCustomer = TRUE THEN 1 ELSE 0 END AS IsShopCustomer FROM \"Slip_V.db\" V "
                          "WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) "
                          "AND (V.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID) AND ") +
           kNoClaimV + u')';
  }
  // The outer join keeps visits whose customer has no record, so they still count in CNT, while
  // Records counts only those that were found. Introductions are counted for new customers only,
  // that is type 1 with an IntroducedType other than 0.
  OpenRange(q,
            QStringLiteral("SELECT COUNT(*) AS CNT, SUM(CASE WHEN R.IsShopCustomer = 1 THEN 1 ELSE 0 END) AS ShopCnt, "
                           "SUM(CASE WHEN R.CustomerTypeID = 1 AND C.IntroducedType <> 0 THEN 1 ELSE 0 END) AS IntroCnt, "
                           "COUNT(C.CustomerID) AS Records, SUM(CASE WHEN C.Sexuality = 1 THEN 1 ELSE 0 END) AS Female "
                           "FROM ") +
                rows +
                QStringLiteral(" R LEFT OUTER JOIN \"Customer.db\" C ON (R.ShopID = C.ShopID AND R.CustomerID = C.CustomerID)"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  if (!q.Eof()) {
    Params.CustomerCount = IntOf(q, "CNT");
    Params.ShopCustomerCount = IntOf(q, "ShopCnt");
    Params.IntroducedCustomerCount = IntOf(q, "IntroCnt");
    // Without a single customer record nothing is known about the sexes, and both counts stay 0.
    // Otherwise the men are the remainder: 10 customers with 4 marked female give 6, and a visit
    // without a record falls into that remainder.
    if (IntOf(q, "Records") > 0) {
      Params.FemaleCount = IntOf(q, "Female");
      Params.MaleCount = Params.CustomerCount - Params.FemaleCount;
    }
  }
  OpenRange(q, QStringLiteral("SELECT R.CustomerTypeID, COUNT(*) AS CNT FROM ") + rows +
                   QStringLiteral(" R GROUP BY R.CustomerTypeID"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  for (; !q.Eof(); q.Next()) {
    const int count = IntOf(q, "CNT");
    // Customers of another type are in none of the three counts but remain in CustomerCount, so
    // the three need not add up to it.
    switch (IntOf(q, "CustomerTypeID")) {
      case 1: Params.NewCustomerCount = count; break;
      case 2: Params.RepeatCustomerCount = count; break;
      case 3: Params.FixedCustomerCount = count; break;
      default: break;
    }
  }

  // Claims.
  OpenRange(q,
            QStringLiteral("SELECT COUNT(*) AS CNT FROM \"Slip_V.db\" V "
                           "WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (V.\"Date\" BETWEEN :START AND :END) "
                           "AND (V.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID) AND (V.IsClaim = TRUE)"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  // This counts visit rows, not slips. These rows are the ones left out of the customer counts
  // above, so claims are never part of CustomerCount.
  if (!q.Eof()) Params.ClaimCount = IntOf(q, "CNT");

  // Sales, without tax whatever tax the slips were entered in.
  const TCarnowPeriodTax tax(StartShopID, EndShopID, Start, End);
  // The register table has one set of totals and no visit type, so it can serve only the report
  // over all types. Claims are not filtered out here, unlike in the customer counts.
  if (!oneType) {
    OpenRange(q,
              QStringLiteral("SELECT SUM(R.TechSalesWithoutTax) AS Tech, SUM(R.ItemSalesWithoutTax) AS Item, "
                             "SUM(R.TotalSalesWithoutTax) AS Total, SUM(R.Tax) AS Tax, "
                             "SUM(R.TotalSalesWithTax) AS TotalWithTax, SUM(R.CardSales) AS Card, "
                             "SUM(R.CashSales) AS Cash, SUM(CASE WHEN R.CashSales <> 0 THEN 1 ELSE 0 END) AS CashCount, "
                             "SUM(CASE WHEN R.CardSales <> 0 THEN 1 ELSE 0 END) AS CardCount FROM \"Slip_R.db\" R "
                             "WHERE (R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (R.\"Date\" BETWEEN :START AND :END)"),
              StartShopID, EndShopID, Start, End, VisitTypeID);
    if (!q.Eof()) {
      Params.TechSalesWithoutTax = tax.Net(CurrOf(q, "Tech"));
      Params.ItemSalesWithoutTax = tax.Net(CurrOf(q, "Item"));
      // The tax and the total with tax are taken as stored; only amounts that may contain tax go
      // through Net.
      Params.Tax = CurrOf(q, "Tax");
      Params.TotalSalesWithTax = CurrOf(q, "TotalWithTax");
      // Slips entered with tax hold it in their totals: the net is the total less the tax.
      Params.TotalSalesWithoutTax = tax.Type == 2 ? Params.TotalSalesWithTax - Params.Tax : CurrOf(q, "Total");
      Params.CardSalesWithTax = CurrOf(q, "Card");
      Params.CashSalesWithTax = CurrOf(q, "Cash");
      // Payments are counted by register row with an amount other than zero. A row paid partly in
      // cash and partly by card counts in both, so the two counts together can exceed the number
      // of slips.
      Params.CashCount = IntOf(q, "CashCount");
      Params.CardCount = IntOf(q, "CardCount");
    }
  } else {
    // A single type is read from the visit rows, which supply technique and retail sales only. The
    // card and cash amounts and their counts therefore stay 0 in this branch, and the tax and both
    // totals are worked out below.
    OpenRange(q,
              QStringLiteral("SELECT SUM(V.TechSalesWithoutTax) AS Tech, SUM(V.ItemSalesWithoutTax) AS Item "
                             "FROM \"Slip_V.db\" V WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                             "AND (V.\"Date\" BETWEEN :START AND :END) "
                             "AND (V.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID)"),
              StartShopID, EndShopID, Start, End, VisitTypeID);
    if (!q.Eof()) {
      Params.TechSalesWithoutTax = tax.Net(CurrOf(q, "Tech"));
      Params.ItemSalesWithoutTax = tax.Net(CurrOf(q, "Item"));
    }
    // The total has to be built from the two net amounts before the tax is computed, since the tax
    // and the total with tax both start from it.
    Params.TotalSalesWithoutTax = Params.TechSalesWithoutTax + Params.ItemSalesWithoutTax;
    // The rate of the period, whole yen toward zero.
    const double rate = GetConsumptionTaxRate(DateOf(Start));
    // The fraction is cut off, not rounded: 1,005 yen at a rate of 0.1 gives 100.5 and so 100 yen,
    // and a negative total of -1,005 gives -100. The rate is that of the first day of the period.
    Params.Tax = Currency(std::trunc(Params.TotalSalesWithoutTax.ToDouble() * rate));
    Params.TotalSalesWithTax = RoundAmount(Environment->RoundType, Params.TotalSalesWithoutTax + Params.Tax);
  }

  // Retail: slips with retail lines, pieces, and slips with retail lines only.
  const QString retailRows = QStringLiteral(
      "FROM \"Slip_I.db\" I, \"Slip_V.db\" V WHERE (I.ShopID = V.ShopID) AND (I.SlipID = V.SlipID) "
      "AND (I.VisitTypeID = V.VisitTypeID) AND ") + kNoClaimV + QStringLiteral(
      " AND (I.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (I.\"Date\" BETWEEN :START AND :END) "
      "AND (I.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID)");
  // The pieces of every retail line of the period, like the retail sales beside them (claims
  // and lines of a visit type the slip does not have included).
  OpenRange(q,
            QStringLiteral("SELECT SUM(I.\"Count\") AS Pieces FROM \"Slip_I.db\" I "
                           "WHERE (I.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (I.\"Date\" BETWEEN :START AND :END) "
                           "AND (I.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID)"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  if (!q.Eof()) Params.ItemSalesCount = IntOf(q, "Pieces");
  // Slips are told apart by shop and number: the numbers of two shops may be equal.
  OpenRange(q, QStringLiteral("SELECT COUNT(*) AS CNT FROM (SELECT DISTINCT I.ShopID, I.SlipID ") + retailRows +
                   QStringLiteral(") S"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  // Counts slips and not lines: three retail lines on one slip are one retail customer, although
  // all their pieces are in ItemSalesCount.
  if (!q.Eof()) Params.ItemCustomerCount = IntOf(q, "CNT");
  OpenRange(q,
            QStringLiteral("SELECT COUNT(*) AS CNT FROM (SELECT DISTINCT I.ShopID, I.SlipID ") + retailRows +
                QStringLiteral(" AND NOT EXISTS (SELECT T.SlipID FROM \"Slip_T.db\" T WHERE (T.ShopID = I.ShopID) "
                               "AND (T.SlipID = I.SlipID) AND (T.TechID IS NOT NULL) "
                               "AND (T.\"Date\" BETWEEN :START AND :END) "
                               "AND (T.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID))) S"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  // A technique line rules a slip out only if it has a TechID and lies in the same period and
  // visit-type range. A slip with retail under type 2 and a technique under type 1 is therefore
  // retail-only when type 2 is asked for, but not when all types are.
  if (!q.Eof()) Params.ItemOnlyCustomerCount = IntOf(q, "CNT");

  // Technique customers and the large categories.
  const QString techRows = QStringLiteral(
      "FROM \"Slip_T.db\" T, \"Slip_V.db\" V WHERE (T.ShopID = V.ShopID) AND (T.SlipID = V.SlipID) "
      "AND (T.VisitTypeID = V.VisitTypeID) AND ") + kNoClaimV + QStringLiteral(
      " AND (T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (T.\"Date\" BETWEEN :START AND :END) "
      "AND (T.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID)");
  OpenRange(q, QStringLiteral("SELECT COUNT(*) AS CNT FROM (SELECT DISTINCT T.ShopID, T.SlipID ") + techRows +
                   QStringLiteral(") S"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  // One customer per slip, however many technique lines it has. A slip with both techniques and
  // retail is counted here and in ItemCustomerCount.
  if (!q.Eof()) Params.TechCustomerCount = IntOf(q, "CNT");
  OpenRange(q,
            QStringLiteral("SELECT S.LargeCategoryID, COUNT(*) AS Slips, SUM(S.Lines) AS Lines, SUM(S.Sales) AS Sales "
                           "FROM (SELECT T.ShopID, T.SlipID, T.LargeCategoryID, COUNT(*) AS Lines, "
                           "SUM(T.SalesWithoutTax) AS Sales ") +
                techRows + QStringLiteral(" GROUP BY T.ShopID, T.SlipID, T.LargeCategoryID) S GROUP BY S.LargeCategoryID"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  // The inner query makes one row per slip and large category, so two lines of category 2 on a
  // slip count as one customer, while a slip with lines of categories 2 and 3 counts once in each.
  // Sales are read for category 3 only; other categories are passed over.
  for (; !q.Eof(); q.Next()) {
    const int slips = IntOf(q, "Slips");
    switch (IntOf(q, "LargeCategoryID")) {
      case 2: Params.ColorCustomerCount = slips; break;
      case 3:
        Params.PermSales = tax.Net(CurrOf(q, "Sales"));
        Params.PermCustomerCount = slips;
        break;
      case 4: Params.TreatmentCustomerCount = slips; break;
      default: break;
    }
  }

  // Staff on duty.
  if (Environment->ShopDaily.AutoStaffCount) {
    OpenRange(q,
              QStringLiteral("SELECT SUM(S.WorkMinutes) AS Minutes FROM \"D_Staff.db\" S "
                             "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (S.\"Date\" BETWEEN :START AND :END)"),
              StartShopID, EndShopID, Start, End, VisitTypeID);
    const double worked = q.Eof() ? 0.0 : q.FieldByName(QStringLiteral("Minutes")).AsFloat();
    q.Close();
    TShopDailyDataList days;
    days.SetShop(CurrentShop);
    days.Build(DateOf(Start), DateOf(End));
    GetDModuleToday()->LoadShopDays(&days, false);
    double open = 0;
    for (int i = 0; i < days.Count(); ++i) open += days.GetItem(i)->GetOpenMinutes();
    // Worked minutes over open minutes give the average number of people present: 1,440 minutes
    // worked while the shop was open for 600 give 2.4. With no open minutes the result is 0, which
    // also avoids the division by zero.
    Params.StaffCount = open > 0 ? static_cast<float>(worked / open) : 0.0f;
  } else {
    // The staff on duty of a day are the day's staff of its visit types together (a member
    // shared by two visit types counts a part in each); a period gives the average day.
    OpenRange(q,
              QStringLiteral("SELECT SUM(D.Count_Staff) / COUNT(DISTINCT D.\"Date\") AS Staff FROM \"D_Visit.db\" D "
                             "WHERE (D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (D.\"Date\" BETWEEN :START AND :END) "
                             "AND (D.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID)"),
              StartShopID, EndShopID, Start, End, VisitTypeID);
    // Staff counts of all matching rows are added and divided by the number of different dates,
    // not of rows. Two days with 2.5 and 1.5, then 3 and 1, give 8 over 2 days, so 4 a day. For
    // several shops this is their staff together.
    if (!q.Eof()) Params.StaffCount = static_cast<float>(q.FieldByName(QStringLiteral("Staff")).AsFloat());
  }
}

// Fills the caller's line, whose Keys decide which categories appear: Value becomes the net sales
// and Value2 the number of lines with a TechID. Categories that have no key are dropped, and a key
// without sales keeps the state that Clear gave it.
void TDModuleAnalyzeForCarnow::LoadCategorySales(int StartShopID, int EndShopID, int VisitTypeID, TDateTime Start,
                                                 TDateTime End, TValueLine& Line) {
  Line.Clear();
  TQuery& q = QueryAnalyze;
  TDataSetCloser closer(q);
  OpenRange(q,
            QStringLiteral("SELECT T.CategoryID, SUM(T.SalesWithoutTax) AS Sales, COUNT(T.TechID) AS Lines "
                           "FROM \"Slip_T.db\" T WHERE (T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                           "AND (T.\"Date\" BETWEEN :START AND :END) "
                           "AND (T.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID) GROUP BY T.CategoryID"),
            StartShopID, EndShopID, Start, End, VisitTypeID);
  const TCarnowPeriodTax tax(StartShopID, EndShopID, Start, End);
  QHash<int, std::pair<double, double>> sums;
  for (; !q.Eof(); q.Next())
    sums.insert(IntOf(q, "CategoryID"), {tax.Net(CurrOf(q, "Sales")).ToDouble(), double(IntOf(q, "Lines"))});
  // Without keys there is nowhere to put the sums, and the line stays cleared.
  if (!Line.Keys) return;
  for (int i = 0; i < Line.Keys->Count(); ++i) {
    TNumberedObject* key = Line.Keys->GetItem(i);
    const auto found = sums.constFind(key->ID());
    // The lookup goes by the ID of the key, so the keys may stand in any order and need not match
    // the order of the rows.
    if (found == sums.constEnd()) continue;
    if (TValueTableElement* e = Line.GetElement(key)) {
      e->Value = found->first;
      e->Value2 = found->second;
    }
  }
}

// ---- targets and shop months ------------------------------------------------------------------

void TDModuleAnalyzeForCarnow::LoadTarget(int StartShopID, int EndShopID, int VisitTypeID, TDateTime Date,
                                          TTargetForCarnow& Target) {
  // Year and month must be set after the clearing and before the branch below, because
  // LoadVisitTypeTargets takes the month from the target itself.
  Target.Clear();
  Target.Year = YearOf(Date);
  Target.Month = MonthOf(Date);
  if (VisitTypeID >= 1) {
    LoadVisitTypeTargets(StartShopID, EndShopID, VisitTypeID, Target);
    return;
  }
  // All visit types: the shops' monthly targets.
  if (!ShopList) return;
  TDModuleMonthly* monthly = GetDModuleMonthly();
  for (const TShop* shop : *ShopList) {
    // The range is tested on the shop's ID, not on its place in the list.
    if (shop->ID() < StartShopID || shop->ID() > EndShopID) continue;
    auto sheet = TVesmarScore::NewForOwner(sotShop);
    monthly->LoadTarget(shop->ID(), Target.Year, Target.Month, sheet.get());
    const Currency tech = sheet->GetCurrency(kTargetTech), item = sheet->GetCurrency(kTargetItem);
    const int customers = sheet->GetInteger(kTargetCustomers);
    // A sheet that was never saved and holds no amounts is no target. If that is so for every shop
    // in the range, the result stays disabled; one shop with a target is enough to enable it. A
    // saved sheet full of zeros does count.
    if (sheet->Status == sisNone && tech == Currency() && item == Currency() && customers == 0) continue;
    // Without tax, from the tax mode the sheet's amounts were entered in.
    Target.TechSalesWithoutTax += PriceForTaxMode(sheet->TaxType, 1, tech, sheet->TaxRate);
    // Each sheet is converted with its own tax type and rate before it is added, so shops that
    // enter targets with tax and shops that enter them without can be summed.
    Target.ItemSalesWithoutTax += PriceForTaxMode(sheet->TaxType, 1, item, sheet->TaxRate);
    Target.CustomerCount += customers;
    Target.SetEnabled(true);
  }
}

// Expects Year and Month to be filled in and does not clear the target. A visit type of 0 adds up
// all types, which SaveTarget uses to obtain the shop's total.
void TDModuleAnalyzeForCarnow::LoadVisitTypeTargets(int StartShopID, int EndShopID, int VisitTypeID,
                                                    TTargetForCarnow& Target) {
  TQuery& q = QueryAnalyze;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral(
      "SELECT SUM(G.TechSalesWithoutTax) AS Tech, SUM(G.ItemSalesWithoutTax) AS Item, SUM(G.CustomerCount) AS CNT "
      "FROM \"Tg_Visit_Wq.db\" G WHERE (G.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (G.\"Year\" = :YEAR) "
      "AND (G.\"Month\" = :MONTH) AND (G.VisitTypeID BETWEEN :STARTVISITTYPEID AND :ENDVISITTYPEID)"));
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
  q.ParamByName(QStringLiteral("YEAR")).SetAsInteger(Target.Year);
  q.ParamByName(QStringLiteral("MONTH")).SetAsInteger(Target.Month);
  BindVisitTypes(q, VisitTypeID);
  q.Open();
  // A sum over no rows still returns one row, with NULL in it, so Eof alone would not show that
  // the month has no targets. In that case the target is left as it came, not enabled.
  if (q.Eof() || q.FieldByName(QStringLiteral("Tech")).IsNull()) return;
  Target.TechSalesWithoutTax = CurrOf(q, "Tech");
  Target.ItemSalesWithoutTax = CurrOf(q, "Item");
  Target.CustomerCount = IntOf(q, "CNT");
  Target.SetEnabled(true);
}

// Opens no transaction of its own: SaveTarget and CopyVisitTypeTargets both call it inside theirs,
// and a false result makes them leave without a commit.
bool TDModuleAnalyzeForCarnow::SaveShopTarget(int ShopID, TTargetForCarnow& Target) {
  // The shop's sheet of the month with its other items as they are; the amounts go in the
  // sheet's own tax mode.
  TDModuleMonthly* monthly = GetDModuleMonthly();
  auto sheet = TVesmarScore::NewForOwner(sotShop);
  // The present sheet is loaded first because the whole sheet is saved again below. Starting from
  // an empty one would wipe the items this report does not handle, and the tax type used for the
  // conversion would be lost.
  monthly->LoadTarget(ShopID, Target.Year, Target.Month, sheet.get());
  const auto stored = [&](Currency withoutTax) {
    const Currency yen = RoundCurrencyToYen(withoutTax);
    // The amount is rounded to whole yen before the conversion and again after it. At 10% tax,
    // 10,000 yen go into a sheet kept with tax as 11,000, and into any other sheet as 10,000.
    return sheet->TaxType == 2 ? RoundCurrencyToYen(PriceForTaxMode(1, 2, yen, sheet->TaxRate)) : yen;
  };
  const Currency tech = stored(Target.TechSalesWithoutTax), item = stored(Target.ItemSalesWithoutTax);
  sheet->SetCurrency(kTargetTech, tech);
  sheet->SetCurrency(kTargetItem, item);
  // The total is made from the two amounts as stored, after rounding, so it always equals the sum
  // of the parts on the sheet.
  sheet->SetCurrency(kTargetTotal, tech + item);
  sheet->SetInteger(kTargetCustomers, Target.CustomerCount);
  // The remaining items are computed only now, when the new amounts and the number of customers
  // are all in the sheet.
  ComputeScoreItems(sheet.get());
  // A sheet used for the first time must lose the status "none", by which LoadTarget and
  // CopyVisitTypeTargets recognise a month without a target. Any other status is kept.
  if (sheet->Status == sisNone) sheet->Status = sisDone;
  if (monthly->SaveTarget(ShopID, Target.Year, Target.Month, sheet.get())) return true;
  AddErrorLogLine(QStringLiteral(" [SaveTarget] Target.db: the month of shop %1 was not replaced").arg(ShopID));
  return false;
}

bool TDModuleAnalyzeForCarnow::SaveTarget(int ShopID, int VisitTypeID, TTargetForCarnow& Target) {
  try {
    // The visit type's row and the shop's sheet are written in the same transaction, so that they
    // cannot drift apart. Every failure below leaves the block before Commit is reached.
    TDbTransaction transaction(Session());
    if (VisitTypeID >= 1) {
      TQuery& q = QueryAnalyze;
      TDataSetCloser closer(q);
      const auto bindKey = [&] {
        q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ShopID);
        q.ParamByName(QStringLiteral("YEAR")).SetAsInteger(Target.Year);
        q.ParamByName(QStringLiteral("MONTH")).SetAsInteger(Target.Month);
      };
      q.Close();
      // The old row is deleted and a new one inserted, so the same code serves a first entry and a
      // change. Only the one visit type is touched.
      q.SetSQLText(QStringLiteral("DELETE FROM \"Tg_Visit_Wq.db\" WHERE (ShopID = :SHOPID) AND (\"Year\" = :YEAR) "
                                  "AND (\"Month\" = :MONTH) AND (VisitTypeID = :VISITTYPEID)"));
      bindKey();
      q.ParamByName(QStringLiteral("VISITTYPEID")).SetAsInteger(VisitTypeID);
      q.ExecSQL();
      q.SetSQLText(QStringLiteral(
          "INSERT INTO \"Tg_Visit_Wq.db\" (ShopID, \"Year\", \"Month\", VisitTypeID, TechSalesWithoutTax, "
          "ItemSalesWithoutTax, CustomerCount) VALUES (:SHOPID, :YEAR, :MONTH, :VISITTYPEID, :TECH, :ITEM, :CNT)"));
      bindKey();
      q.ParamByName(QStringLiteral("VISITTYPEID")).SetAsInteger(VisitTypeID);
      q.ParamByName(QStringLiteral("TECH")).SetAsCurrency(RoundCurrencyToYen(Target.TechSalesWithoutTax));
      q.ParamByName(QStringLiteral("ITEM")).SetAsCurrency(RoundCurrencyToYen(Target.ItemSalesWithoutTax));
      q.ParamByName(QStringLiteral("CNT")).SetAsInteger(Target.CustomerCount);
      q.ExecSQL();
      // The shop's monthly target is the sum of its visit types' targets.
      TTargetForCarnow sum;
      sum.Create();
      sum.Year = Target.Year;
      sum.Month = Target.Month;
      // Reads the table after the insert, so the new row is part of the sum: 300,000 just saved
      // for type 1 and 200,000 already there for type 2 make 500,000 for the shop. It reuses
      // QueryAnalyze, so the insert has to be finished by then.
      LoadVisitTypeTargets(ShopID, ShopID, 0, sum);
      if (!SaveShopTarget(ShopID, sum)) return false;
    } else if (!SaveShopTarget(ShopID, Target)) {
      return false;
    }
    transaction.Commit();
  } catch (const std::exception& error) {
    AddErrorLogLine(QStringLiteral(" [SaveTarget] ") + ErrorLogText(error));
    return false;
  }
  // Set only after the commit, so a failed save does not mark the caller's target as existing.
  Target.SetEnabled(true);
  return true;
}

// Carries the sums of the visit-type targets over to the shops' monthly sheets for all shops and
// months, and returns how many sheets were written. Months that already have a sheet are skipped,
// so targets entered by hand are not overwritten.
int TDModuleAnalyzeForCarnow::CopyVisitTypeTargets() {
  TQuery& q = QueryAnalyze;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral(
      "SELECT G.ShopID, G.\"Year\", G.\"Month\", SUM(G.TechSalesWithoutTax) AS Tech, "
      "SUM(G.ItemSalesWithoutTax) AS Item, SUM(G.CustomerCount) AS CNT FROM \"Tg_Visit_Wq.db\" G "
      "GROUP BY G.ShopID, G.\"Year\", G.\"Month\""));
  q.Open();
  std::vector<std::pair<int, std::unique_ptr<TTargetForCarnow>>> months;
  for (; !q.Eof(); q.Next()) {
    auto month = std::make_unique<TTargetForCarnow>();
    month->Create();
    month->Year = IntOf(q, "Year");
    month->Month = IntOf(q, "Month");
    month->TechSalesWithoutTax = CurrOf(q, "Tech");
    month->ItemSalesWithoutTax = CurrOf(q, "Item");
    month->CustomerCount = IntOf(q, "CNT");
    // Rows whose month is not 1 to 12 are dropped, as they belong to no monthly sheet.
    if (month->Month >= 1 && month->Month <= 12) months.emplace_back(IntOf(q, "ShopID"), std::move(month));
  }
  // All months are held in memory by now, so this query is closed before the transaction starts
  // and the sheets are written.
  q.Close();
  TDbTransaction transaction(Session());
  TDModuleMonthly* monthly = GetDModuleMonthly();
  int copied = 0;
  for (auto& [shopID, month] : months) {
    // A month the target list holds already keeps its target.
    auto sheet = TVesmarScore::NewForOwner(sotShop);
    monthly->LoadTarget(shopID, month->Year, month->Month, sheet.get());
    if (sheet->Status != sisNone) continue;
    // One failed month gives up the whole copy: the exception leaves before the commit and reaches
    // the caller, unlike in SaveTarget, which logs errors and returns false.
    if (!SaveShopTarget(shopID, *month))
      throw EDatabaseError(QStringLiteral("店舗 %1 の %2年%3月の目標を保存できません").arg(shopID).arg(month->Year).arg(month->Month));
    ++copied;
  }
  transaction.Commit();
  return copied;
}

void TDModuleAnalyzeForCarnow::LoadShopMonth(int ShopID, TDateTime Date, TManthlyShopParamForCarnow& Param) {
  LoadShopMonths(ShopID, ShopID, Date, Param);
}

void TDModuleAnalyzeForCarnow::LoadShopMonths(int StartShopID, int EndShopID, TDateTime Date,
                                              TManthlyShopParamForCarnow& Param) {
  Param.Clear();
  Param.Year = YearOf(Date);
  Param.Month = MonthOf(Date);
  TQuery& q = QueryAnalyze;
  TDataSetCloser closer(q);
  q.Close();
  // The days with register records of each shop in force, from the first of the month
  // through the date; the planned days of those shops.
  q.SetSQLText(QStringLiteral(
      "SELECT M.ShopID, M.OpenDays, (SELECT COUNT(DISTINCT R.\"Date\") FROM \"Slip_R.db\" R "
      "WHERE (R.ShopID = M.ShopID) AND (R.\"Date\" BETWEEN :START AND :END)) AS Days "
      "FROM \"M_Shop_Wq.db\" M WHERE (M.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (M.\"Year\" = :YEAR) "
      "AND (M.\"Month\" = :MONTH) AND (M.Enabled = TRUE)"));
  // The period always starts on the first of the month of the given date and ends on that date, so
  // for the 15th the days worked are counted from the 1st to the 15th. OpenDays, in contrast, is
  // the plan for the full month.
  SetSheetRangeParams(q, StartShopID, EndShopID, EncodeDate(Param.Year, Param.Month, 1), DateOf(Date));
  q.ParamByName(QStringLiteral("YEAR")).SetAsInteger(Param.Year);
  q.ParamByName(QStringLiteral("MONTH")).SetAsInteger(Param.Month);
  q.Open();
  // Both figures are added over the shops: two shops with 25 and 26 planned days give 51 shop
  // days. If no shop has an enabled row for the month, the record stays disabled with 0 days, even
  // where register records exist.
  for (; !q.Eof(); q.Next()) {
    Param.SetEnabled(true);
    Param.OpenDays += IntOf(q, "OpenDays");
    Param.Days += IntOf(q, "Days");
  }
}

// Counts the days of the month that the shop's calendar does not mark as closed, without reading
// or changing the saved plan: 30 days with 4 closed give 26. No shop gives 0.
int TDModuleAnalyzeForCarnow::CountCalendarOpenDays(TShop* Shop, int Year, int Month) {
  if (!Shop) return 0;
  const TDateTime first = EncodeDate(Year, Month, 1);
  TShopDailyDataList days;
  days.SetShop(Shop);
  // The list must cover the full month before LoadShopDays fills it, as the closed marks are read
  // from its entries afterwards.
  days.Build(first, EncodeDate(Year, Month, DaysInAMonth(Year, Month)));
  GetDModuleToday()->LoadShopDays(&days, false);
  int open = 0;
  for (int i = 0; i < days.Count(); ++i)
    if (!days.GetItem(i)->Closed) ++open;
  return open;
}

// Saves the planned days only. Days is not written, because LoadShopMonths counts it afresh from
// the register records at every load.
bool TDModuleAnalyzeForCarnow::SaveShopMonth(int ShopID, TManthlyShopParamForCarnow& Param) {
  try {
    TDbTransaction transaction(Session());
    TQuery& q = QueryAnalyze;
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(QStringLiteral("DELETE FROM \"M_Shop_Wq.db\" WHERE (ShopID = :SHOPID) AND (\"Year\" = :YEAR) "
                                "AND (\"Month\" = :MONTH)"));
    q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ShopID);
    q.ParamByName(QStringLiteral("YEAR")).SetAsInteger(Param.Year);
    q.ParamByName(QStringLiteral("MONTH")).SetAsInteger(Param.Month);
    q.ExecSQL();
    // The row is stored as enabled, since LoadShopMonths passes over rows that are not. Delete and
    // insert share one transaction, so a failed insert does not cost the month its former row.
    q.SetSQLText(QStringLiteral("INSERT INTO \"M_Shop_Wq.db\" (ShopID, \"Year\", \"Month\", Enabled, OpenDays, StaffCount) "
                                "VALUES (:SHOPID, :YEAR, :MONTH, TRUE, :OPENDAYS, NULL)"));
    q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ShopID);
    q.ParamByName(QStringLiteral("YEAR")).SetAsInteger(Param.Year);
    q.ParamByName(QStringLiteral("MONTH")).SetAsInteger(Param.Month);
    q.ParamByName(QStringLiteral("OPENDAYS")).SetAsInteger(Param.OpenDays);
    q.ExecSQL();
    transaction.Commit();
  } catch (const std::exception& error) {
    AddErrorLogLine(QStringLiteral(" [SaveShopMonth] ") + ErrorLogText(error));
    return false;
  }
  Param.SetEnabled(true);
  return true;
}
