/*
 * Builds the shop result table with one column per month and 31 fixed rows. LoadTransitionData
 * empties the grid and writes the captions, then FillMonths reads the slips, folds them over the
 * chosen shops and fills the columns. The slip figures stay in FMonths for every shop, so only a
 * changed range, marked by FNeedsPreTable, sends the slip query again. Targets, tax and return
 * rates are looked up on each load. Printing and CSV export work from the finished grid.
 */
#include "shopreports/umbrio/VesmarAnalyzeOfUmbrio1Fm.h"

#include "analyses/data/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "shopreports/umbrio/VesmarAnalyzeForUmbrioDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace {

constexpr int kUmbrioRows = 31;

// Caption i belongs to grid row i + 1, and FillMonths writes to fixed row numbers. A caption added
// or moved here therefore needs the same change there. The two empty captions are the spacer rows
// 4 and 8.
const char* const kUmbrioCaptions[kUmbrioRows] = {
    "技術売上目標", "技術売上",   "達成率",     "",           "商品売上目標",   "商品売上",       "達成率",
    "",             "総合前年対比", "店販比率",   "総客数",     "メンズ売上",     "レディース売上", "新規客数",
    "再来客数",     "固定客数",   "新規再来率", "再来固定率", "固定再来率",     "総再来率",       "客単価",
    "カット数",     "カット率",   "カラー数",   "カラー率",   "パーマ数",       "パーマ率",       "カラー＆パーマ数",
    "カラー＆パーマ率", "トリートメント数", "トリートメント率"};

using TUmbrioMonth = TFormAnalyzeOfUmbrio1::TMonthFigures;

// March 2024 becomes 202403, so keys sort by time and months of different years stay apart.
int UmbrioMonthKey(int year, int month) { return year * 100 + month; }
QString UmbrioYen(double value) { return FormatFloat(QStringLiteral(",0"), value); }
// part / whole × 100 as "0.0%", or "-" when whole is 0 or less.
QString UmbrioShare(double part, double whole) {
  return whole > 0 ? FormatFloat(QStringLiteral("0.0%"), part / whole * 100) : QStringLiteral("-");
}
int UmbrioInt(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsInteger(); }
Currency UmbrioCurrency(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsCurrency(); }

// Runs one query and hands each record to take. The parameters are bound between setting the SQL
// and opening, and bind may be empty. The loop moves the cursor itself, so take must only read the
// current record; an empty result never calls it.
void UmbrioReadRows(TQuery& q, const QString& sql, const std::function<void(TQuery&)>& bind,
                    const std::function<void(TQuery&)>& take) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  if (bind) bind(q);
  q.Open();
  for (; !q.Eof(); q.Next()) take(q);
}

}  // namespace

TFormAnalyzeOfUmbrio1::TFormAnalyzeOfUmbrio1(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormAnalyzeOfUmbrio1"));
  SetCaption(QStringLiteral("年間集計表"));
  GridData = MakeSheetGrid(TransitionArea, "GridData");
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  GridData->setFont(font);
  // One head row above the caption rows. The two columns are only a start, as FillMonths sets the
  // final number.
  GridData->SetRowCount(kUmbrioRows + 1);
  GridData->SetColCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int col, int row, bool& canSelect) {
    GridDataSelectCell(col, row, canSelect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

void TFormAnalyzeOfUmbrio1::InitControls() {
  TFormCustomTransition::InitControls();
  ShowTransitionSheetOnly();
}

void TFormAnalyzeOfUmbrio1::UpdateTitle() {
  SetTitle(QStringLiteral("店舗成績 ") + AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") +
           AnalyzeMonthText(TransitionEndMonth) + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")));
}

// The range's build holds every shop: a shop change reloads from it (the return counts are
// read again only when the database changed).
void TFormAnalyzeOfUmbrio1::ShopChanged() { TFormCustomTransition::ShopChanged(); }

void TFormAnalyzeOfUmbrio1::TransitionTermChanged() {
  // Marked before the base class handles the change, so that a reload started from there already
  // reads the new range.
  FNeedsPreTable = true;
  TFormCustomTransition::TransitionTermChanged();
}

void TFormAnalyzeOfUmbrio1::LoadTransitionData() {
  TAnalyzeSlowLoadWait wait(1.0);
  TAnalyzeWaitCursor cursor;
  // Cells are emptied across the old width, because a reversed range returns below without
  // changing the column count, and the former months must not remain visible.
  for (int c = 0; c < GridData->ColCount(); ++c)
    for (int r = 0; r < GridData->RowCount(); ++r) {
      GridData->SetCells(c, r, QString());
      GridData->SetObjects(c, r, nullptr);
    }
  for (int r = 1; r <= kUmbrioRows; ++r) GridData->SetCells(0, r, QString::fromUtf8(kUmbrioCaptions[r - 1]));
  GridData->SetRowCount(kUmbrioRows + 1);
  // A range whose first month lies after its last: the row captions alone.
  if (StartOfTheMonth(TransitionStartMonth) > StartOfTheMonth(TransitionEndMonth)) return;
  FillMonths();
}

// Works in three stages: slip figures by shop and month, totals by month over the chosen shops,
// then one grid column per month. It expects a range whose first month is not after its last,
// which LoadTransitionData checks, and a grid that has been emptied.
void TFormAnalyzeOfUmbrio1::FillMonths() {
  TDModuleUmbrio* dm = GetDModuleUmbrio();
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  // The range's slips that are no claim, by shop and month, read once per range.
  if (FNeedsPreTable) {
    FMonths.clear();
    // Grouping by shop as well as month is what lets a shop change be served from memory. New,
    // returning and fixed customers count only on slips whose IsShopCustomer is not TRUE, so the
    // three together can be fewer than CNT. Sales with any sex code other than 1, or with none, go
    // to the men.
    UmbrioReadRows(
        dm->QueryTotal,
        QStringLiteral(
            "SELECT R.ShopID, EXTRACT(YEAR FROM R.\"Date\") AS Y, EXTRACT(MONTH FROM R.\"Date\") AS M, "
            "COUNT(R.SlipID) AS CNT, SUM(CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END) AS TechCnt, "
            "SUM(R.TechSalesWithoutTax) AS TechSales, SUM(R.ItemSalesWithoutTax) AS ItemSales, "
            "SUM(R.TotalSalesWithoutTax) AS TotalSales, "
            "SUM(CASE WHEN R.Sexuality=1 THEN 0 ELSE 1 END*R.TotalSalesWithoutTax) AS MaleSales, "
            "SUM(CASE WHEN R.Sexuality=1 THEN 1 ELSE 0 END*R.TotalSalesWithoutTax) AS FemaleSales, "
            "SUM(CASE WHEN R.CustomerTypeID=1 THEN 1 ELSE 0 END*CASE WHEN R.IsShopCustomer=TRUE THEN 0 ELSE 1 END) AS NewCnt, "
            "SUM(CASE WHEN R.CustomerTypeID=2 THEN 1 ELSE 0 END*CASE WHEN R.IsShopCustomer=TRUE THEN 0 ELSE 1 END) AS RetCnt, "
            "SUM(CASE WHEN R.CustomerTypeID=3 THEN 1 ELSE 0 END*CASE WHEN R.IsShopCustomer=TRUE THEN 0 ELSE 1 END) AS FixCnt, "
            "SUM(CASE WHEN R.LargeTechCategory_01<>0 THEN 1 ELSE 0 END) AS CutCnt, "
            "SUM(CASE WHEN R.LargeTechCategory_02<>0 THEN 1 ELSE 0 END) AS ColorCnt, "
            "SUM(CASE WHEN R.LargeTechCategory_03<>0 THEN 1 ELSE 0 END) AS PermCnt, "
            "SUM(CASE WHEN R.LargeTechCategory_02<>0 AND R.LargeTechCategory_03<>0 THEN 1 ELSE 0 END) AS PandCCnt, "
            "SUM(CASE WHEN R.LargeTechCategory_04<>0 THEN 1 ELSE 0 END) AS TreatmentCnt "
            "FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END AND (R.IsClaim IS NULL OR R.IsClaim=FALSE) "
            "GROUP BY R.ShopID, EXTRACT(YEAR FROM R.\"Date\"), EXTRACT(MONTH FROM R.\"Date\")"),
        [&](TQuery& q) {
          q.ParamByName(QStringLiteral("START")).SetAsDateTime(first);
          // last is the first day of the final month, so it is extended to the end of that month
          // for BETWEEN.
          q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndOfTheDay(EndOfTheMonth(last)));
        },
        [&](TQuery& q) {
          // The query gives one record per shop and month, so each entry is assigned once and
          // needs no adding up.
          TUmbrioMonth& m = FMonths[{UmbrioInt(q, "ShopID"), UmbrioMonthKey(UmbrioInt(q, "Y"), UmbrioInt(q, "M"))}];
          m.Cnt = UmbrioInt(q, "CNT");
          m.TechCnt = UmbrioInt(q, "TechCnt");
          m.TechSales = UmbrioCurrency(q, "TechSales");
          m.ItemSales = UmbrioCurrency(q, "ItemSales");
          m.TotalSales = UmbrioCurrency(q, "TotalSales");
          m.MaleSales = UmbrioCurrency(q, "MaleSales");
          m.FemaleSales = UmbrioCurrency(q, "FemaleSales");
          m.NewCnt = UmbrioInt(q, "NewCnt");
          m.RetCnt = UmbrioInt(q, "RetCnt");
          m.FixCnt = UmbrioInt(q, "FixCnt");
          m.CutCnt = UmbrioInt(q, "CutCnt");
          m.ColorCnt = UmbrioInt(q, "ColorCnt");
          m.PermCnt = UmbrioInt(q, "PermCnt");
          m.PandCCnt = UmbrioInt(q, "PandCCnt");
          m.TreatmentCnt = UmbrioInt(q, "TreatmentCnt");
        });
    // Cleared only after the read has finished. If the query throws, the mark stays set and the
    // next load starts again instead of showing a partly filled FMonths.
    FNeedsPreTable = false;
  }
  // Return rates need a visit type. Without one FReturns is not touched and the rate rows show
  // "-".
  const bool rates = VisitTypeList && !VisitTypeList->IsEmpty();
  if (rates) {
    const int back = Environment->Salary.DecMonthsForReturnRate;
    // Visits are taken from earlier months so that customers have had time to come back. With a
    // setting of 3, April to June 2024 looks at visits from January to March, while returns are
    // followed up to the end of June.
    const TDateTime visitsFrom = IncMonth(first, -back), visitsTo = IncMonth(last, -back);
    const TDateTime end = EndOfTheDay(EndOfTheMonth(last));
    const int visitType = VisitTypeList->GetItem(0)->ID();
    const int span = SheetCycleMaxDays(Environment->Umbrio.ReturnCycleID);
    FReturns.Update(visitsFrom, visitsTo, end, visitType, span);
  }
  // Adds up the shops inside the ID range for each month: 100 slips in one shop and 80 in another
  // give 180 for 202403. FMonths itself is not changed, so the next shop choice can start from it
  // again.
  std::map<int, TUmbrioMonth> totals;
  for (const auto& [key, v] : FMonths) {
    if (key.first < StartShopID || key.first > EndShopID) continue;
    TUmbrioMonth& t = totals[key.second];
    t.Cnt += v.Cnt;
    t.TechCnt += v.TechCnt;
    t.TechSales += v.TechSales;
    t.ItemSales += v.ItemSales;
    t.TotalSales += v.TotalSales;
    t.MaleSales += v.MaleSales;
    t.FemaleSales += v.FemaleSales;
    t.NewCnt += v.NewCnt;
    t.RetCnt += v.RetCnt;
    t.FixCnt += v.FixCnt;
    t.CutCnt += v.CutCnt;
    t.ColorCnt += v.ColorCnt;
    t.PermCnt += v.PermCnt;
    t.PandCCnt += v.PandCCnt;
    t.TreatmentCnt += v.TreatmentCnt;
  }

  // The shops whose targets a column shows: the selected one, or every shop.
  QList<int> targetShops;
  // Without a selected shop or a shop list no target is loaded; the targets are then 0 and the
  // achievement rows show "-".
  if (Shop)
    targetShops << Shop->ID();
  else if (ShopList)
    for (int i = 0; i < ShopList->Count(); ++i) targetShops << ShopList->GetItem(i)->ID();
  // One score object serves all loads below. LoadTarget fills it for one shop and month, so both
  // targets must be read from it before the next call.
  std::unique_ptr<TVesmarScore> score = TVesmarScore::NewForOwner(sotShop);
  TDModuleMonthly* monthly = GetDModuleMonthly();

  TStringGrid* g = GridData;
  g->SetCells(0, 0, QString::number(YearOf(first)) + QStringLiteral("年"));
  int c = 1;
  // Both ends are first days of a month, so the step keeps to first days and includes the last
  // month. April to June 2024 fills columns 1 to 3 and leaves c at 4.
  for (TDateTime month = first; month <= last; month = IncMonth(month, 1), ++c) {
    const int y = YearOf(month), m = MonthOf(month);
    // The grid grows before the column is written. Columns left over from a longer range are cut
    // off after the loop.
    if (g->ColCount() <= c) g->SetColCount(c + 1);
    const auto set = [&](int row, const QString& text) { g->SetCells(c, row, text); };
    set(0, QString::number(m) + QStringLiteral("月"));

    // The tax the month's slips were entered in (a month without slips: the settings' type
    // and the legal rate of its first day); the targets are amounts without tax.
    uint8_t taxType = 0;
    double taxRate = 0;
    LookUpPeriodTax(StartShopID, EndShopID, month, EndOfTheDay(EndOfTheMonth(month)), 0, taxType, taxRate);
    // The targets start at 0 for each month and add up over the shops. They remain unconverted
    // here, and only the text shown in rows 1 and 5 goes through the tax conversion.
    Currency techTarget, itemTarget;
    for (int shopID : targetShops) {
      monthly->LoadTarget(shopID, y, m, score.get());
      techTarget += score->GetCurrency(QStringLiteral("技術売上"));
      itemTarget += score->GetCurrency(QStringLiteral("店販売上"));
    }
    set(1, UmbrioYen(PriceForTaxMode(1, TaxType, techTarget, taxRate).ToDouble()));
    set(5, UmbrioYen(PriceForTaxMode(1, TaxType, itemTarget, taxRate).ToDouble()));

    const auto found = totals.find(UmbrioMonthKey(y, m));
    // A month without slips keeps its head and its targets, and its other rows stay blank. The
    // loop still advances c, so later months do not slip into this column.
    if (found == totals.end()) continue;
    const TUmbrioMonth& t = found->second;
    // Converts an amount from the month's tax type to the one chosen for display. The share rows
    // divide the unconverted amounts, so the display setting does not alter them: sales of
    // 1,200,000 against a target of 1,500,000 give "80.0%".
    const auto convert = [&](Currency amount) { return PriceForTaxMode(taxType, TaxType, amount, taxRate).ToDouble(); };
    const double techSales = convert(t.TechSales);
    set(2, UmbrioYen(techSales));
    set(3, UmbrioShare(t.TechSales.ToDouble(), techTarget.ToDouble()));
    set(6, UmbrioYen(convert(t.ItemSales)));
    set(7, UmbrioShare(t.ItemSales.ToDouble(), itemTarget.ToDouble()));
    set(9, QStringLiteral("-"));
    set(10, UmbrioShare(t.ItemSales.ToDouble(), t.TotalSales.ToDouble()));
    set(11, UmbrioYen(t.Cnt));
    set(12, UmbrioYen(convert(t.MaleSales)));
    set(13, UmbrioYen(convert(t.FemaleSales)));
    set(14, UmbrioYen(t.NewCnt));
    set(15, UmbrioYen(t.RetCnt));
    set(16, UmbrioYen(t.FixCnt));

    int sy = 0, sm = 0;
    // sy and sm name the earlier month whose visits the rate of this column is based on; the
    // counts in FReturns are looked up by that month and not by the column's own.
    ShiftMonthForReturnRate(y, m, sy, sm);
    // Customer types 1 to 3 go to rows 17 to 19, and the call with type 0 below supplies the
    // overall rate in row 20. Without rates an empty count takes their place.
    for (int type = 1; type <= 3; ++type) {
      const TSheetReturnCount r = rates ? FReturns.Of(StartShopID, EndShopID, sy, sm, type) : TSheetReturnCount{};
      set(16 + type, UmbrioShare(r.Returns, r.Visits));
    }
    const TSheetReturnCount all = rates ? FReturns.Of(StartShopID, EndShopID, sy, sm, 0) : TSheetReturnCount{};
    set(20, UmbrioShare(all.Returns, all.Visits));

    set(21, t.TechCnt > 0 ? UmbrioYen(techSales / t.TechCnt) : QStringLiteral("-"));
    // The order must match the captions from row 22 on, where each count is followed by its rate.
    // With 50 technical slips and 20 perms, index 2 writes "20" to row 26 and "40.0%" to row 27. A
    // slip with both colour and perm counts in three of the pairs, so the rates do not add up to
    // 100.
    const int counts[] = {t.CutCnt, t.ColorCnt, t.PermCnt, t.PandCCnt, t.TreatmentCnt};
    for (int i = 0; i < 5; ++i) {
      set(22 + 2 * i, UmbrioYen(counts[i]));
      set(23 + 2 * i, UmbrioShare(counts[i], t.TechCnt));
    }
  }
  // c is one past the last month's column and therefore the exact column count, captions included.
  g->SetColCount(std::max(c, 2));
  g->SetDefaultColWidth(72);
  g->SetColWidths(0, 100);
}

void TFormAnalyzeOfUmbrio1::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  PaintTransitionSheetCell(GridData, canvas, col, row, rect);
}

// Leaves the permission to select as it came and only repaints the grid, so that the colouring
// follows the new selection.
void TFormAnalyzeOfUmbrio1::GridDataSelectCell(int, int, bool&) { GridData->InvalidateGrid(); }

void TFormAnalyzeOfUmbrio1::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  // The base class gets its turn before the grid is sent to the printer.
  TFormCustomTransition::PrintReport(Sender, Param);
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, GetPrintCellParam);
}

void TFormAnalyzeOfUmbrio1::GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row,
                                              TCellParam& param) {
  TransitionSheetPrintColor(grid, canvas, col, row, param);
}

void TFormAnalyzeOfUmbrio1::ExportCSV(const QString& fileName) {
  // A result other than 0 means the file could not be written, and the user is told.
  if (ExportGridToCsv(GridData, fileName) != 0) ShowCsvWriteError(fileName);
}

// Creates the page on first use and again after it has been destroyed, since the QPointer is null
// in both cases. Otherwise the same page, with its loaded months, is returned.
TFormAnalyzeOfUmbrio1* GetFormAnalyzeOfUmbrio1() {
  static QPointer<TFormAnalyzeOfUmbrio1> page;
  if (!page) page = CreateChildPage<TFormAnalyzeOfUmbrio1>();
  return page;
}
