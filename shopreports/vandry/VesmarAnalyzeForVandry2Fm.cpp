/*
 * Fills and prints a one-month report on two grids: shop figures set against the same month a year
 * earlier, and one row of results per staff member. A load builds the month's work tables and sums
 * the daily values first, because both fill methods read from them. The shop grid is computed from
 * maps keyed by month and written to fixed row numbers. The staff grid grows as its queries meet
 * new staff IDs, so two index vectors tie its rows and columns to staff and item IDs, and the
 * order of its passes decides who gets a row. Amounts are read as stored and converted to the
 * page's tax display just before they are shown.
 */
#include "shopreports/vandry/VesmarAnalyzeForVandry2Fm.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/vandry/VesmarAnalyzeForVandryDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QFontMetrics>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace {

// Data rows of the shop grid, without the heading row. The captions and the row numbers written in
// FillShopGrid must stay in step with it.
constexpr int kVandry2Rows = 19;

QString V2Dash() { return QStringLiteral("-"); }
QString V2Yen(double value) { return FormatFloat(QStringLiteral(",0"), value); }
// Expects a value already multiplied by 100: the format only appends the sign, so 25 gives
// "25.0%".
QString V2Percent(double value) { return FormatFloat(QStringLiteral("0.0%"), value); }
QString V2Bracketed(double part, double whole) { return QStringLiteral("　（") + V2Percent(part / whole * 100) + QStringLiteral("）"); }

// Runs the statement over the page's shop range (and :START/:END when it has them) and hands
// each row to take; the query is closed on every way out.
void V2ReadRows(TQuery& q, const QString& sql, int startShopID, int endShopID, TDateTime start, TDateTime end,
              const std::function<void(TQuery&)>& take) {
  TDataSetCloser closer(q);
  // The same query objects serve several statements in turn, so an earlier result is closed before
  // the SQL text is replaced.
  q.Close();
  q.SetSQLText(sql);
  // The parameters belong to the statement, so they can be set only once its text is in place.
  // Callers whose SQL has no date range pass 0 for both dates.
  SetSheetRangeParams(q, startShopID, endShopID, start, end);
  q.Open();
  // The loop moves the cursor itself, so take should only read the current row and must not run
  // another statement on the same query.
  for (; !q.Eof(); q.Next()) take(q);
}

int V2Int(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsInteger(); }
Currency V2Money(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsCurrency(); }
// March 2024 becomes 202403, which is unique per month and lets one map hold this year's and last
// year's figures.
int V2MonthKey(int year, int month) { return year * 100 + month; }

// Binds the statements here to the Period set of work tables. The quotes make the name usable as
// an SQL identifier.
QString V2Quoted(TVandryWorkTable table) {
  return u'"' + VandryWorkTableName(TVandrySheet::Period, table) + u'"';
}

// One month summed over the shop range. The amounts are still as stored, before conversion to the
// tax display, because the two years may need different rates.
struct TVandry2MonthTotal {
  int Cnt = 0, New = 0, Intro = 0;
  Currency Total, TechSales, ItemSales;
};

}  // namespace

TFormAnalyzeForVandry2::TFormAnalyzeForVandry2(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FStaffValues(std::make_unique<TStaffDailyValueList>()) {
  setObjectName(QStringLiteral("FormAnalyzeForVandry2"));
  SetCaption(QStringLiteral("店舗集計表"));
  PageMain = MakeSheetPageControl(ClientArea);
  // The grid parameter is a reference to the member pointer, so the lambda both creates the grid
  // and stores it in GridShop or GridStaff. Both grids share one draw routine.
  const auto addSheet = [this](const char* name, const QString& caption, const char* gridName, TStringGrid*& grid) {
    QWidget* tab = AddSheetTab(PageMain, name, caption);
    PageMain->setTabText(PageMain->indexOf(tab), caption);
    grid = MakeSheetGrid(tab, gridName);
    TStringGrid* g = grid;
    g->OnDrawCell = [this, g](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      GridShopDrawCell(g, canvas, col, row, rect);
    };
    // Repaints the whole grid on scrolling, not just the part that came into view.
    g->OnTopLeftChanged = [g](QObject*) { g->InvalidateGrid(); };
    AttachSheetMouseSelection(g);
    return tab;
  };
  SheetShop = addSheet("SheetShop", QStringLiteral("　店舗集計　"), "GridShop", GridShop);
  SheetStaff = addSheet("SheetStaff", QStringLiteral("　スタッフ成績　"), "GridStaff", GridStaff);
}

// Defined here because the unique_ptr member can be destroyed only where TStaffDailyValueList is a
// complete type.
TFormAnalyzeForVandry2::~TFormAnalyzeForVandry2() = default;

void TFormAnalyzeForVandry2::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  {
    // While the flag is set, ShopChanged starts no load and LoadData stops after its base call, so
    // choosing the term mode reads no figures. The rollback restores the earlier value, whatever
    // it was.
    const QScopedValueRollback<bool> initializing(Initializing, true);
    SetTermMode(1);
  }
  PageMain->setCurrentWidget(SheetShop);
}

void TFormAnalyzeForVandry2::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  if (!Initializing) RunLoadData();
}

// The order of the steps matters: the work tables must exist before either grid is filled, and the
// daily values must be summed before FillStaffGrid places them.
void TFormAnalyzeForVandry2::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  // Only the year and month of StartDate are passed, so the shop grid describes that month even
  // where EndDate is used elsewhere.
  GetDModuleAnalyzeForVandry()->BuildMonthTables(YearOf(StartDate), MonthOf(StartDate));
  // The staff grid keeps raw pointers to entries of this list, so a refill has to be followed by
  // FillStaffGrid, which drops the old pointers before setting new ones.
  GetDModuleDaily()->SumStaffValues(StartShopID, EndShopID, StartDate, EndDate, FStaffValues.get());
  FillShopGrid();
  FillStaffGrid();
}

// Reads all figures into maps first and then writes the cells. Column 1 is the month, column 3 the
// same month last year and column 2 the first as a percentage of the third.
void TFormAnalyzeForVandry2::FillShopGrid() {
  TDModuleAnalyzeForVandry* dm = GetDModuleAnalyzeForVandry();
  const TOriginal_16Env& settings = Environment->Original_16;
  const TSalaryEnv& salary = Environment->Salary;
  TStringGrid* g = GridShop;
  // Clears at the old size, before the resize, so that neither texts nor object pointers of the
  // last fill remain.
  for (int c = 0; c < g->ColCount(); ++c)
    for (int r = 0; r < g->RowCount(); ++r) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  g->SetColCount(4);
  g->SetRowCount(kVandry2Rows + 1);
  g->SetFixedCols(1);
  g->SetFixedRows(1);
  g->SetDefaultColWidth(100);
  g->SetColWidths(0, 132);
  const int y = YearOf(StartDate), m = MonthOf(StartDate);
  g->SetCells(0, 0, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), StartDate));
  g->SetCells(1, 0, QStringLiteral("今月"));
  g->SetCells(2, 0, QStringLiteral("前年対比"));
  g->SetCells(3, 0, QStringLiteral("前年同月"));
  // The return-rate captions name the months the rates lie back.
  const QString back = QStringLiteral("(%1ヶ月)").arg(salary.DecMonthsForReturnRate);
  // The position in this array fixes the row: caption 0 belongs to row 1. A row inserted here
  // shifts every row number written further down.
  const QString captions[kVandry2Rows] = {
      QStringLiteral("総売上"),           QStringLiteral("技術売上"),           QStringLiteral("店販売上"),
      QStringLiteral("総客数"),           QStringLiteral("客単価"),             QStringLiteral("ワンスタ平均人数"),
      QStringLiteral("ワンスタ平均売上"), QStringLiteral("動員新規数"),         QStringLiteral("紹介新規数"),
      QStringLiteral("総新規数/新規率"),  QStringLiteral("新規再来率") + back,  QStringLiteral("再来固定率") + back,
      QStringLiteral("固定再来率") + back, QStringLiteral("総再来率") + back,   QStringLiteral("パーマ客数/比率"),
      QStringLiteral("カラー客数/比率"),  QStringLiteral("ストレート客数/比率"), QStringLiteral("トリートメント客数/比率"),
      QStringLiteral("使用材料額/比率")};
  for (int r = 1; r <= kVandry2Rows; ++r) g->SetCells(0, r, captions[r - 1]);

  // The slips of the month and of last year's month.
  std::map<int, TVandry2MonthTotal> totals;
  // Grouping by month alone merges the shops of the range. A month without slips yields no row,
  // which later leaves cells blank instead of showing 0.
  V2ReadRows(dm->QueryTotal,
           QStringLiteral("SELECT Y, M, SUM(Tech*NotClaim) AS TechCnt, SUM(New*NotShopCustomer*NotClaim) AS NewCnt, "
                          "SUM(CASE WHEN IntroducedType<>0 THEN Tech ELSE 0 END) AS IntroCnt, "
                          "SUM(TechSalesWithoutTax) AS TechSales, SUM(ItemSalesWithoutTax) AS ItemSales, "
                          "SUM(TotalSalesWithoutTax) AS TotalSales FROM %1 "
                          "WHERE ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID GROUP BY Y, M")
               .arg(V2Quoted(TVandryWorkTable::Slips)),
           StartShopID, EndShopID, 0, 0, [&](TQuery& q) {
             TVandry2MonthTotal& t = totals[V2MonthKey(V2Int(q, "Y"), V2Int(q, "M"))];
             t.Cnt = V2Int(q, "TechCnt");
             t.New = V2Int(q, "NewCnt");
             t.Intro = V2Int(q, "IntroCnt");
             t.Total = V2Money(q, "TotalSales");
             t.TechSales = V2Money(q, "TechSales");
             t.ItemSales = V2Money(q, "ItemSales");
           });
  // Visits and returns by (year, month, customer type): the visits of the month the return
  // rates lie back, and of the same month a year before (the first visit type, the page's
  // shops, no claim, not the shop customer, of a customer on file), each with the customer's
  // next visit of that visit type (any shop) as far as a return can count: the days of the
  // return window after the month, at most to the end of the sheet's month. The month's
  // customers' later visits are read once by day and each visit's first one found among them.
  std::map<std::tuple<int, int, int>, int> visits, returns;
  // With DecMonthsForReturnRate at 3, a sheet for March 2024 rates the visits of December 2023 and
  // compares them with those of December 2022.
  int y2 = 0, m2 = 0;
  ShiftMonthForReturnRate(y, m, y2, m2);
  // Without a visit type both maps stay empty, and the return-rate rows then show "-".
  if (VisitTypeList && !VisitTypeList->IsEmpty()) {
    const TDateTime sheetEnd = EndOfTheDay(EndOfTheMonth(EndDate));
    // M holds the month's visits, L the later visits of customer IDs found in M, and N the days
    // from each visit to the customer's next one. L is narrowed by customer ID alone, so the join
    // must also match the customer's shop. Visits on the same day are no return. The LEFT JOIN
    // keeps visits without a return: their Span is null, so they count in COUNT(*) but not in the
    // sum. The unary plus keeps SQLite from using an index on CustomerID there.
    const QString sql = QStringLiteral(
        "WITH M AS MATERIALIZED (SELECT V.ShopID, V.SlipID, V.\"Date\" AS D, V.CustomerShopID AS CS, V.CustomerID AS CI, "
        "V.CustomerTypeID AS T FROM Slip_V V JOIN Customer C ON C.ShopID = V.CustomerShopID AND C.CustomerID = V.CustomerID "
        "JOIN Slip_R R ON R.ShopID = V.ShopID AND R.SlipID = V.SlipID WHERE V.\"Date\" BETWEEN ?1 AND ?2 AND "
        "V.VisitTypeID = ?3 AND (V.IsClaim IS NULL OR V.IsClaim = 0) AND V.IsShopCustomer = 0 AND V.ShopID BETWEEN ?4 AND ?5), "
        "L AS MATERIALIZED (SELECT V.CustomerShopID AS CS, V.CustomerID AS CI, V.\"Date\" AS D FROM Slip_V V WHERE "
        "V.\"Date\" > ?1 AND V.\"Date\" <= ?6 AND V.VisitTypeID = ?3 AND +V.CustomerID IN (SELECT CI FROM M)), "
        "N AS (SELECT M.T, MIN(L.D) - M.D AS Span FROM M LEFT JOIN L ON L.CS = M.CS AND L.CI = M.CI AND L.D >= M.D + 1 "
        "GROUP BY M.ShopID, M.SlipID) "
        "SELECT T, COUNT(*), SUM(CASE WHEN Span BETWEEN 0 AND ?7 THEN 1 ELSE 0 END) FROM N GROUP BY T");
    const std::shared_ptr<TDbSession> session = dm->Session();
    for (const TDateTime visitMonth : {EncodeDate(y2 - 1, m2, 1), EncodeDate(y2, m2, 1)}) {
      // For visits of December 2023 a window of 90 days ends on 30 March 2024. A window of 120
      // days would reach 29 April, but a sheet for March cuts it at 31 March. A negative setting
      // adds no days.
      const TDateTime end =
          std::min(sheetEnd, EndOfTheDay(EndOfTheMonth(visitMonth) + std::max(salary.DaysOfReturnRate, 0)));
      // Skips a visit month that begins after the sheet's month has ended, since nothing in it can
      // count.
      if (visitMonth > end) continue;
      const int vy = YearOf(visitMonth), vm = MonthOf(visitMonth);
      // The values bind by position to ?1 to ?7: first and last moment of the visits, visit type,
      // shop range, last moment of the later visits, and the longest span in days that counts as a
      // return.
      for (const auto& row : session->SelectRows(sql, {visitMonth, std::min(end, EndOfTheDay(EndOfTheMonth(visitMonth))),
                                                      VisitTypeList->GetItem(0)->ID(), StartShopID, EndShopID, end,
                                                      salary.DaysOfReturnRate})) {
        const int type = row[0].toInt();
        visits[{vy, vm, type}] = row[1].toInt();
        // Types without a return get no entry; the count lambda below reads a missing key as 0.
        if (row[2].toInt() > 0) returns[{vy, vm, type}] = row[2].toInt();
      }
    }
  }
  std::map<int, Currency> stock;
  V2ReadRows(dm->QueryStock,
           QStringLiteral("SELECT Y, M, SUM(OutCount) AS OutCount, SUM(TotalOut) AS OutPrice FROM %1 "
                          "WHERE ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID GROUP BY Y, M")
               .arg(V2Quoted(TVandryWorkTable::Stock)),
           StartShopID, EndShopID, 0, 0, [&](TQuery& q) { stock[V2MonthKey(V2Int(q, "Y"), V2Int(q, "M"))] = V2Money(q, "OutPrice"); });
  // The slips with a line of each category list, by month.
  const QString categoryLists[] = {settings.Category_Perm, settings.Category_Color, settings.Category_Straight,
                                   settings.Category_Treatment};
  // Indexed like categoryLists: Perm, Color, Straight, Treatment. Rows 15 to 18 rely on that
  // order.
  std::map<int, int> categories[4];
  QStringList counts;
  // Builds one column per list, C0 to C3, so a single pass over the lines serves all four. Shop
  // and slip ID are merged into one number, shop 3 and slip 25 giving 30000000025, so a slip with
  // several matching lines counts once and equal slip IDs of different shops stay apart.
  for (const QString& list : categoryLists)
    counts << QStringLiteral("COUNT(DISTINCT CASE WHEN %1 THEN ShopID*10000000000+SlipID END) AS C%2")
                  .arg(SheetIDCondition(QStringLiteral("CategoryID"), SheetIDList(list)))
                  .arg(counts.size());
  V2ReadRows(dm->QueryTech,
           QStringLiteral("SELECT Y, M, %1 FROM %2 WHERE ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID GROUP BY Y, M")
               .arg(counts.join(QStringLiteral(", ")), V2Quoted(TVandryWorkTable::TechLines)),
           StartShopID, EndShopID, 0, 0, [&](TQuery& q) {
             for (int i = 0; i < 4; ++i) {
               const int n = q.FieldByName(QStringLiteral("C%1").arg(i)).AsInteger();
               // A month with lines of other categories only has no row for the list.
               if (n > 0) categories[i][V2MonthKey(V2Int(q, "Y"), V2Int(q, "M"))] = n;
             }
           });
  // Staff on shift per working day.
  const QString staffSql =
      QStringLiteral("SELECT COUNT(D.StaffID) AS Cnt, COUNT(DISTINCT D.\"Date\") AS Days FROM \"D_Staff.db\" D "
                     "WHERE D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END "
                     "AND D.Shift=0 AND %1")
          .arg(SheetIDCondition(QStringLiteral("D.StaffID"), SheetIDList(settings.OmitStaffID), true));
  // Time cards divided by the distinct dates that have any: 84 cards on 24 dates give 3.5. With
  // several shops, their cards share the same dates. Without cards the result is 0, which the rows
  // below show as "-".
  const auto staffOnShift = [&](TDateTime month) {
    double s = 0;
    V2ReadRows(dm->QueryStaff, staffSql, StartShopID, EndShopID, month, EndOfTheDay(EndOfTheMonth(month)), [&](TQuery& q) {
      const int days = V2Int(q, "Days");
      s = days > 0 ? static_cast<double>(V2Int(q, "Cnt")) / days : 0;
    });
    return s;
  };

  const TDateTime month = EncodeDate(y, m, 1);
  // The same calendar month one year earlier, which matches the key V2MonthKey(y - 1, m) used for
  // last year's figures.
  const TDateTime prior = IncMonth(month, -12);
  uint8_t priorTaxType = 0;
  double priorTaxRate = 0;
  // Last year's month may fall under another tax type or rate, so its own are looked up and used
  // only by priorShown.
  LookUpPeriodTax(StartShopID, EndShopID, prior, EndOfTheDay(EndOfTheMonth(prior)), 0, priorTaxType, priorTaxRate);
  // Applies the current period's tax to a stored amount. Last year's amounts must go through
  // priorShown, or the comparison would mix rates.
  const auto shown = [&](Currency amount) { return PriceForTaxMode(PeriodTaxType, TaxType, amount, PeriodTaxRate).ToDouble(); };
  const auto priorShown = [&](Currency amount) {
    return PriceForTaxMode(priorTaxType, TaxType, amount, priorTaxRate).ToDouble();
  };

  // The maps are searched with find, so a missing month stays distinguishable from one whose sums
  // are 0.
  const auto thisRow = totals.find(V2MonthKey(y, m));
  const auto lastRow = totals.find(V2MonthKey(y - 1, m));
  const bool found = thisRow != totals.end();
  const bool lastFound = lastRow != totals.end();
  // The zeros stand in for a missing month. If only last year has slips, column 1 of the sales
  // rows stays blank while column 2 shows "0.0%".
  double total = 0, techSales = 0, itemSales = 0, pTotal = 0, pTechSales = 0, pItemSales = 0;
  int cnt = 0, newCnt = 0, intro = 0, pCnt = 0, pNew = 0, pIntro = 0;
  if (found) {
    total = shown(thisRow->second.Total);
    techSales = shown(thisRow->second.TechSales);
    itemSales = shown(thisRow->second.ItemSales);
    cnt = thisRow->second.Cnt;
    newCnt = thisRow->second.New;
    intro = thisRow->second.Intro;
  }
  if (lastFound) {
    pTotal = priorShown(lastRow->second.Total);
    pTechSales = priorShown(lastRow->second.TechSales);
    pItemSales = priorShown(lastRow->second.ItemSales);
    pCnt = lastRow->second.Cnt;
    pNew = lastRow->second.New;
    pIntro = lastRow->second.Intro;
  }
  const double s = staffOnShift(month);
  const double pS = staffOnShift(prior);

  const auto set = [g](int col, int row, const QString& text) { g->SetCells(col, row, text); };
  // part / whole × 100 when whole > 0, else "-".
  const auto ratio = [](double part, double whole) { return whole > 0 ? V2Percent(part / whole * 100) : V2Dash(); };

  // Rows 1 to 4: the month, last year and their ratio.
  const double values[4] = {total, techSales, itemSales, static_cast<double>(cnt)};
  const double priorValues[4] = {pTotal, pTechSales, pItemSales, static_cast<double>(pCnt)};
  // The ratio needs last year's row alone: 1,200,000 against 1,000,000 gives "120.0%", and a prior
  // value of 0 gives "-".
  for (int i = 0; i < 4; ++i) {
    if (found) set(1, i + 1, V2Yen(values[i]));
    if (lastFound) {
      set(3, i + 1, V2Yen(priorValues[i]));
      set(2, i + 1, ratio(values[i], priorValues[i]));
    }
  }
  // Row 5: spend per customer.
  if (found) set(1, 5, cnt > 0 ? V2Yen(techSales / cnt) : V2Dash());
  // Spend is technique sales per customer, without retail sales. The ratio uses the unrounded
  // quotients: 900,000 / 150 = 6,000 against 700,000 / 140 = 5,000 gives "120.0%".
  if (lastFound) {
    set(3, 5, pCnt > 0 ? V2Yen(pTechSales / pCnt) : V2Dash());
    set(2, 5, pCnt > 0 && pTechSales > 0 && cnt > 0 ? V2Percent(techSales / cnt / (pTechSales / pCnt) * 100) : V2Dash());
  }
  // Rows 6 and 7: per staff member on shift, whether or not there were slips.
  set(1, 6, s > 0 ? FormatFloat(QStringLiteral(",0.0"), cnt / s) : V2Dash());
  set(3, 6, pS > 0 ? FormatFloat(QStringLiteral(",0.0"), pCnt / pS) : V2Dash());
  set(2, 6, pCnt > 0 && pS > 0 && s > 0 ? V2Percent(cnt / s / (pCnt / pS) * 100) : V2Dash());
  set(1, 7, s > 0 ? V2Yen(techSales / s) : V2Dash());
  set(3, 7, pS > 0 ? V2Yen(pTechSales / pS) : V2Dash());
  set(2, 7, pTechSales > 0 && pS > 0 && s > 0 ? V2Percent(techSales / s / (pTechSales / pS) * 100) : V2Dash());
  // Rows 8 to 10: new customers.
  if (found) {
    set(1, 8, V2Yen(newCnt - intro));
    set(1, 9, V2Yen(intro));
    set(1, 10, V2Yen(newCnt) + (cnt > 0 ? V2Bracketed(newCnt, cnt) : QStringLiteral("　（-）")));
  }
  // Row 8 is the new customers less the introduced ones, so 30 new with 12 introduced gives 18.
  // The bracket in row 10 is the new customers' share of that year's own customer count.
  if (lastFound) {
    set(3, 8, V2Yen(pNew - pIntro));
    set(2, 8, ratio(newCnt - intro, pNew - pIntro));
    set(3, 9, V2Yen(pIntro));
    set(2, 9, ratio(intro, pIntro));
    set(3, 10, V2Yen(pNew) + (pCnt > 0 ? V2Bracketed(pNew, pCnt) : QStringLiteral("　（-）")));
    set(2, 10, ratio(newCnt, pNew));
  }
  // Rows 11 to 14: the return rates of the month DecMonthsForReturnRate months back.
  const auto count = [](const std::map<std::tuple<int, int, int>, int>& map, int year, int mon, int type) {
    const auto it = map.find({year, mon, type});
    return it != map.end() ? it->second : 0;
  };
  // Column 2 compares two rates, not two counts: 30 of 50 is 60% and 20 of 40 is 50%, which gives
  // "120.0%". Last year's returns must be above 0 because their rate is the divisor.
  const auto rateRow = [&](int row, int base, int ret, int pBase, int pRet) {
    set(1, row, ratio(ret, base));
    set(3, row, ratio(pRet, pBase));
    set(2, row, pRet > 0 && pBase > 0 && base > 0
                    ? V2Percent((double(ret) / base * 100) / (double(pRet) / pBase * 100) * 100)
                    : V2Dash());
  };
  // The total rate comes from summed counts, not from averaged rates: 10 of 20 and 30 of 180 make
  // 40 of 200, or "20.0%". Customer types other than 1 to 3 are left out.
  int sumBase = 0, sumRet = 0, sumPBase = 0, sumPRet = 0;
  for (int type = 1; type <= 3; ++type) {
    const int base = count(visits, y2, m2, type), ret = count(returns, y2, m2, type);
    const int pBase = count(visits, y2 - 1, m2, type), pRet = count(returns, y2 - 1, m2, type);
    sumBase += base;
    sumRet += ret;
    sumPBase += pBase;
    sumPRet += pRet;
    rateRow(10 + type, base, ret, pBase, pRet);
  }
  rateRow(14, sumBase, sumRet, sumPBase, sumPRet);
  // Rows 15 to 18: the slips with a line of the category list and their share.
  for (int i = 0; i < 4; ++i) {
    const int row = 15 + i;
    const auto nIt = categories[i].find(V2MonthKey(y, m));
    const auto pnIt = categories[i].find(V2MonthKey(y - 1, m));
    const int n = nIt != categories[i].end() ? nIt->second : 0;
    const int pn = pnIt != categories[i].end() ? pnIt->second : 0;
    QString text = nIt != categories[i].end() ? V2Yen(n) : QString();
    if (cnt > 0) text += V2Bracketed(n, cnt);
    set(1, row, text);
    // This text hides the date of the same name declared further up, for the rest of the loop
    // body.
    QString prior = pnIt != categories[i].end() ? V2Yen(pn) : QString();
    if (pCnt > 0) prior += V2Bracketed(pn, pCnt);
    set(3, row, prior);
    set(2, row, pn > 0 && cnt > 0 && pCnt > 0 ? V2Percent(double(n) / cnt / (double(pn) / pCnt) * 100) : V2Dash());
  }
  // Row 19: the material used and its share of the technique sales.
  const auto mIt = stock.find(V2MonthKey(y, m));
  const auto pmIt = stock.find(V2MonthKey(y - 1, m));
  const double material = mIt != stock.end() ? shown(mIt->second) : 0;
  const double pMaterial = pmIt != stock.end() ? priorShown(pmIt->second) : 0;
  if (mIt != stock.end()) set(1, 19, V2Yen(material) + (techSales > 0 ? V2Bracketed(material, techSales) : QString()));
  if (pmIt != stock.end())
    set(3, 19, V2Yen(pMaterial) + (pTechSales > 0 ? V2Bracketed(pMaterial, pTechSales) : QString()));
  // No "-" here: without last year's material or technique sales the ratio stays empty.
  if (pTechSales > 0 && pMaterial > 0 && techSales > 0)
    set(2, 19, V2Percent(material / techSales / (pMaterial / pTechSales) * 100));
}

// Starts at 1 so that the heading's placeholder ID 0 cannot match. Returns -1 for a staff member
// without a row.
int TFormAnalyzeForVandry2::FindStaffRow(int staffID) const {
  for (int r = 1; r < GridStaff->RowCount() && r < static_cast<int>(FRowStaffIDs.size()); ++r)
    if (FRowStaffIDs[r] == staffID) return r;
  return -1;
}

// An ID of 0 marks the columns with fixed headings, so these are passed over, and so would be an
// item whose ID is 0.
int TFormAnalyzeForVandry2::FindItemColumn(int itemID) const {
  for (int c = 1; c < GridStaff->ColCount() && c < static_cast<int>(FColumnItems.size()); ++c)
    if (FColumnItems[c] != 0 && FColumnItems[c] == itemID) return c;
  return -1;
}

// Appends without looking for an existing row, so callers must try FindStaffRow first or the staff
// member appears twice.
int TFormAnalyzeForVandry2::AddStaffRow(int staffID) {
  TStringGrid* g = GridStaff;
  // The length of FRowStaffIDs is the next free row. Grid and vector must grow together, since the
  // vector's index is the grid row.
  const int row = static_cast<int>(FRowStaffIDs.size());
  if (g->RowCount() <= row) g->SetRowCount(row + 1);
  // Figures may name someone who is not in the staff list. Such a row is kept and labelled with
  // the ID, for example "不明(12)".
  const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
  g->SetCells(0, row, staff ? staff->GetFullName() : QStringLiteral("不明(%1)").arg(staffID));
  FRowStaffIDs.push_back(staffID);
  return row;
}

// The sales, nomination, introduction and work passes add rows as needed; the return rates and the
// daily values only fill rows that exist by then. Moving a pass can therefore change which cells
// are filled.
void TFormAnalyzeForVandry2::FillStaffGrid() {
  TDModuleAnalyzeForVandry* dm = GetDModuleAnalyzeForVandry();
  const TSalaryEnv& salary = Environment->Salary;
  TStringGrid* g = GridStaff;
  for (int c = 0; c < g->ColCount(); ++c)
    for (int r = 0; r < g->RowCount(); ++r) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  const QStringList headings{QStringLiteral("スタッフ名"), QStringLiteral("紹介数"),   QStringLiteral("総再来率"),
                             QStringLiteral("新規再来率"), QStringLiteral("再来固定率"), QStringLiteral("固定再来率"),
                             QStringLiteral("指名客数"),   QStringLiteral("指名売上"), QStringLiteral("主担売上"),
                             QStringLiteral("店販売上"),   QStringLiteral("作業量")};
  TVesmarValueItemList* items = DailyValueItems();
  const int itemCount = items ? items->Count() : 0;
  // The daily value items follow the fixed headings, so item i sits in column headings.size() + i.
  // Without an item list only the fixed columns remain.
  g->SetColCount(static_cast<int>(headings.size()) + itemCount);
  g->SetRowCount(1);
  g->SetFixedCols(1);
  g->SetDefaultColWidth(64);
  g->SetColWidths(0, 100);
  // Sized to the new column count and set to 0 first, so that just the item columns carry an ID.
  FColumnItems.assign(g->ColCount(), 0);
  for (int c = 0; c < headings.size(); ++c) g->SetCells(c, 0, headings[c]);
  for (int i = 0; i < itemCount; ++i) {
    TVesmarValueItem* item = items->GetItem(i);
    const int col = static_cast<int>(headings.size()) + i;
    g->SetCells(col, 0, item->GetCaption());
    g->SetObjects(col, 0, item);
    FColumnItems[col] = item->ID();
  }
  // The entry for the heading row makes the first staff member land in row 1.
  FRowStaffIDs.assign(1, 0);

  const auto shown = [&](Currency amount) { return V2Yen(PriceForTaxMode(PeriodTaxType, TaxType, amount, PeriodTaxRate).ToDouble()); };
  // Finds the staff member's row or creates it, so the passes can meet staff in any order.
  const auto rowOf = [&](int staffID) {
    const int row = FindStaffRow(staffID);
    return row >= 0 ? row : AddStaffRow(staffID);
  };
  const QString slips = V2Quoted(TVandryWorkTable::Slips);
  // One pass over the slips by the field that names the staff member. Staff ID 0 stands for
  // nobody (a slip without nomination or introducer), which gets no row.
  const auto slipPass = [&](const char* staffField, const std::function<void(TQuery&, int row)>& take) {
    // A column name cannot be bound as a query parameter, so it is inserted into the text. It
    // comes from the literals of the three calls below.
    const QString field = QString::fromLatin1(staffField);
    V2ReadRows(dm->QueryTotal,
             QStringLiteral("SELECT R.%1 AS StaffID, COUNT(R.Tech*R.NotClaim) AS TechCnt, "
                            "SUM(R.TechSalesWithoutTax) AS TechSales, SUM(R.ItemSalesWithoutTax) AS ItemSales, "
                            "SUM(R.TotalSalesWithoutTax) AS TotalSales FROM %2 R "
                            "WHERE R.%1 IS NOT NULL AND R.%1<>0 AND R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID "
                            "AND R.\"Date\" BETWEEN :START AND :END GROUP BY R.%1")
                 .arg(field, slips),
             StartShopID, EndShopID, StartDate, EndDate, [&](TQuery& q) { take(q, rowOf(V2Int(q, "StaffID"))); });
  };
  // Main, nominated and introducing staff are separate passes over the same slips, so one slip can
  // count for up to three people, and the columns do not add up to the shop's sales.
  slipPass("StaffID", [&](TQuery& q, int row) { g->SetCells(8, row, shown(V2Money(q, "TechSales"))); });
  slipPass("NamedStaffID", [&](TQuery& q, int row) {
    g->SetCells(6, row, V2Yen(V2Int(q, "TechCnt")));
    g->SetCells(7, row, shown(V2Money(q, "TechSales")));
  });
  slipPass("IntroducedStaffID", [&](TQuery& q, int row) { g->SetCells(1, row, V2Yen(V2Int(q, "TechCnt"))); });
  // Retail sales are taken from the lines that name their own staff member, not from the slip's
  // main staff member as in column 8.
  V2ReadRows(dm->QueryTotal,
           QStringLiteral("SELECT A.StaffID, SUM(A.ApCount) AS ApCnt, SUM(A.ApSales) AS ApSales FROM \"Slip_AP.db\" A "
                          "WHERE A.StaffID IS NOT NULL AND A.StaffID<>0 AND A.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID "
                          "AND A.\"Date\" BETWEEN :START AND :END AND A.ItemType=1 GROUP BY A.StaffID"),
           StartShopID, EndShopID, StartDate, EndDate,
           [&](TQuery& q) { g->SetCells(9, rowOf(V2Int(q, "StaffID")), shown(V2Money(q, "ApSales"))); });

  // The return rates of the month DecMonthsForReturnRate months back, over every shop; only
  // staff members who already have a row.
  int y2 = 0, m2 = 0;
  ShiftMonthForReturnRate(YearOf(StartDate), MonthOf(StartDate), y2, m2);
  // Types 0 to 3 land in columns 2 to 5, with type 0 as the total rate. The callback steps through
  // the query itself, unlike the ones given to V2ReadRows.
  GetDModuleReturnRate()->ReadReturnRatesByStaff(
      static_cast<uint16_t>(y2), static_cast<uint16_t>(m2), {0, 1, 2, 3}, salary.DaysOfReturnRate,
      salary.VisitTypeOfReturnRate, 0, 1, [&](int type, TQuery& q) {
        for (; !q.Eof(); q.Next()) {
          const int row = FindStaffRow(V2Int(q, "StaffID"));
          // Skips staff without a row yet. Someone who gets a row only from the work pass below
          // therefore has empty rate cells.
          if (row < 1) continue;
          const int customers = V2Int(q, "CustomerCount");
          g->SetCells(2 + type, row, customers > 0 ? V2Percent(double(V2Int(q, "ReturnCount")) / customers * 100) : V2Dash());
        }
      });

  V2ReadRows(dm->QueryTotal,
           QStringLiteral("SELECT W.StaffID, SUM(W.Point) AS TotalPoint, SUM(W.Price) AS TotalPrice, "
                          "SUM(W.Minutes) AS TotalMinutes FROM \"Slip_W.db\" W "
                          "WHERE W.StaffID IS NOT NULL AND W.StaffID<>0 AND W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID "
                          "AND W.\"Date\" BETWEEN :START AND :END GROUP BY W.StaffID"),
           StartShopID, EndShopID, StartDate, EndDate, [&](TQuery& q) {
             g->SetCells(10, rowOf(V2Int(q, "StaffID")),
                         FormatFloat(QStringLiteral(",0.0"), q.FieldByName(QStringLiteral("TotalPoint")).AsFloat()));
           });

  // The daily values of staff members who have a row.
  for (TNumberedObject* entry : *FStaffValues) {
    auto* value = static_cast<TStaffDailyValue*>(entry);
    // An entry without a staff member or an item has no cell to go to.
    if (!value->Staff || !value->Item) continue;
    const int col = FindItemColumn(value->Item->ID());
    const int row = FindStaffRow(value->Staff->ID());
    // Both lookups return -1 when nothing matches, so this drops values of staff without figures
    // and of items that have no column.
    if (col < 2 || col >= g->ColCount() || row < 1 || row >= g->RowCount()) continue;
    g->SetCells(col, row, value->GetValueText());
    // The cell keeps a pointer to the entry itself, which stays owned by FStaffValues.
    g->SetObjects(col, row, value);
  }
  // The heading row stays fixed once a staff row lies below it.
  g->SetFixedRows(1);
  // Comes last because the widths are measured from the finished texts.
  AutoSizeStaffColumns();
}

void TFormAnalyzeForVandry2::AutoSizeStaffColumns() {
  TStringGrid* g = GridStaff;
  const QFontMetrics metrics(g->font());
  for (int c = 1; c < g->ColCount(); ++c) {
    // Every column after the names is at least 40 wide. The extra letter measured with each text
    // leaves room at its edge, and the heading is measured too.
    int width = 40;
    for (int r = 0; r < g->RowCount(); ++r)
      width = std::max(width, metrics.horizontalAdvance(g->Cells(c, r) + u'W'));
    g->SetColWidths(c, width);
  }
}

void TFormAnalyzeForVandry2::GridShopDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row,
                                              const QRect& rect) {
  // The whole current row is highlighted, apart from the heading row. Both grids draw through this
  // method, so it depends on the grid passed in.
  const bool selected = row >= 1 && row == grid->Row();
  if (row == 0)
    DrawSheetCell(canvas, rect, grid->Cells(col, row), clSheetTitle, 1);
  else if (col == 0)
    DrawSheetCell(canvas, rect, grid->Cells(col, row), selected ? clSheetSelected : clSheetNameCol, 0);
  else
    DrawSheetCell(canvas, rect, grid->Cells(col, row), selected ? clSheetSelected : clWhite, 2);
}

// Repeats the screen's colours without the selection, so the current row prints like the others.
void TFormAnalyzeForVandry2::PrintCellParam(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clSheetTitle;
    param.HorzAlign = 1;
  } else if (col == 0) {
    // The alignment is left as the printer set it; the other two cases set their own.
    param.Color = clSheetNameCol;
  } else {
    param.Color = clWhite;
    param.HorzAlign = 2;
  }
}

// Both tabs on one page, the shop figures above the staff figures.
void TFormAnalyzeForVandry2::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.ResetLayout();
  // Without print parameters the page's own orientation applies, and the report goes straight to
  // the printer instead of the preview.
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  printer.Title = Title();
  printer.AddGrid(PageMain->tabText(PageMain->indexOf(SheetShop)), GridShop, PrintCellParam);
  printer.AddGrid(PageMain->tabText(PageMain->indexOf(SheetStaff)), GridStaff, PrintCellParam);
  printer.AutoSize(0);
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

void TFormAnalyzeForVandry2::ExportCSV(const QString& fileName) {
  // Exports just the tab in view, unlike printing, which takes both grids.
  ExportGridFile(PageMain->currentWidget() == SheetShop ? GridShop : GridStaff, fileName);
}

TFormAnalyzeForVandry2* GetFormAnalyzeForVandry2() {
  // QPointer becomes null when the page is destroyed, so the next call creates a new page instead
  // of returning a dangling pointer.
  static QPointer<TFormAnalyzeForVandry2> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForVandry2>();
  return page;
}
