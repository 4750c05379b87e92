/*
 * Shows a one-day bulletin that compares the shops by customer counts, by technique and item
 * sales, and by totals of the month to date, and prints the three grids below a drawn header.
 * LoadData leads the way: it has the day table built for the whole month, loads the calendar and
 * targets of the enabled shops into FLists, then fills the grids. The fills rely on this order,
 * and the header relies on the winners that FillSalesGrid stores. Shop pointers in row 1 of a grid
 * tie its columns to the data, and one style function serves both screen and paper.
 */
#include "shopreports/sorbe/VesmarNo1OfTodayFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "shopreports/sorbe/VesmarNo1OfTodayConfigFm.h"
#include "shopreports/sorbe/VesmarNo1OfTodayDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// The marker object of the title cell (0,0) of each grid.
void* const kTitleMarker = reinterpret_cast<void*>(static_cast<intptr_t>(1));

// The grids' colours by the names of the bulletin.
TColor KeyColor() { return clGridHighlight; }
TColor TitleColor() { return clGridHeaderLight; }
TColor SubTitleColor() { return clGridFixed; }
TColor LabelColor() { return clGridRowLabel; }

enum TGridKind { gkCustomerCount, gkSales, gkTotal };

struct TCellStyle {
  TColor Color;
  int Align;          // 0 left with a blank before, 1 centred, 2 right with a blank after
  bool Widen = false;  // drawn 2 pixels wider to the left, over the grid line
};

// The fill loops cast a cell's object to TShop only after this test, since the title marker is no
// real address.
bool IsShopCell(TStringGrid* grid, int col, int row) {
  return grid->Objects(col, row) != nullptr && grid->Objects(col, row) != kTitleMarker;
}

TCellStyle StyleOf(TStringGrid* grid, int kind, int col, int row) {
  // Rows 0 and 1 and the two section rows of the sales grid read as bands. A cell there without an
  // object continues its left neighbour and is widened over the line between them; a cell with a
  // shop starts a new heading.
  const bool spanning = row <= 1 || (kind == gkSales && (row == 2 || row == 6));
  const bool widen = spanning && grid->Objects(col, row) == nullptr && col > 0;
  if (row == 0) return {KeyColor(), 0, widen};
  if (kind == gkSales && (row == 2 || row == 6)) return {KeyColor(), 0, widen};
  if (row == 1) {
    // A shop's name is split over two columns here. The first half is set right and the second
    // left, so the halves meet at the border between the columns.
    if (kind == gkCustomerCount) return {TitleColor(), IsShopCell(grid, col, row) ? 2 : 0, widen};
    return {TitleColor(), 1, widen};
  }
  if (kind == gkCustomerCount && row == 2) return {SubTitleColor(), 1, false};
  if (col == 0) return {LabelColor(), 0, false};
  // The last row alternates label and sum; columns 1, 3 and 5 hold the labels that FillTotalGrid
  // writes.
  if (kind == gkTotal && row == grid->RowCount() - 1 && (col == 1 || col == 3 || col == 5)) return {KeyColor(), 0, false};
  return {clWhite, 2, false};
}

// The design widths (column 0 80 pixels), widened where a text of the grid needs more, so
// that no figure or label is cut in the salon's font.
void FitColumns(TStringGrid* grid, int width) {
  AutoSizeGridColumns(grid, width, true, -1, 0);
  grid->SetColWidths(0, std::max(80, grid->ColWidths(0)));
  grid->InvalidateGrid();
}

QString CountText(int value) { return FormatFloat(QStringLiteral(",0"), double(value)); }
QString MoneyText(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }
// Expects a percentage, not a fraction: callers multiply by 100 first, so 30 of 200 arrives as 15
// and reads 15.0%.
QString RateText(double value) { return FormatFloat(QStringLiteral("0.0%"), value); }

}  // namespace

// One entry in each list per enabled shop, owned here and replaced as a whole by MonthChanged.
// Pointers from DayList and FindShopTarget are therefore good only until the next load.
struct TFormNo1OfToday::TLists {
  std::vector<std::unique_ptr<TShopDailyDataList>> ShopDayLists;
  std::vector<std::unique_ptr<TVesmarScore>> ShopTargets;
};

TFormNo1OfToday::TFormNo1OfToday(QWidget* parent) : TFormCustomTermAnalyze(parent), FLists(std::make_unique<TLists>()) {
  setObjectName(QStringLiteral("FormNo1OfToday"));
  SetCaption(QStringLiteral("本日のNO.1"));
  ButtonConfig = MakeAnalyzeToolButton(ToolBar, "ButtonConfig", QStringLiteral("設定"),
                                       QStringLiteral("本日のNo.1の設定を行います"), 900);
  ButtonConfig->OnClick = [this](QObject*) { ButtonConfigClick(); };
  PageMain = MakeSheetPageControl(ClientArea);
  SheetCustomerCount = AddSheetTab(PageMain, "SheetCustomerCount", QStringLiteral("　動員集計結果　"));
  GridCustomerCount = MakeSheetGrid(SheetCustomerCount, "GridCustomerCount");
  SheetSales = AddSheetTab(PageMain, "SheetSales", QStringLiteral("　技術・店販売上結果　"));
  {
    auto* top = new QWidget(SheetSales);
    top->setObjectName(QStringLiteral("PanelTop"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 4, 4, 4);
    const auto box = [&](const QString& caption, QLabel*& value, const char* name) {
      auto* label = new QLabel(caption, top);
      label->setStyleSheet(QStringLiteral("font-weight: bold;"));
      row->addWidget(label);
      value = new QLabel(QStringLiteral("該当なし"), top);
      value->setObjectName(QString::fromLatin1(name));
      value->setMinimumWidth(160);
      value->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
      row->addWidget(value);
    };
    box(QStringLiteral("技術売上NO.1"), LabelTopOfTechSales, "LabelTopOfTechSales");
    box(QStringLiteral("店販売上NO.1"), LabelTopOfItemSales, "LabelTopOfItemSales");
    row->addStretch(1);
    static_cast<QVBoxLayout*>(SheetSales->layout())->insertWidget(0, top);
  }
  GridSales = MakeSheetGrid(SheetSales, "GridSales");
  SheetTotal = AddSheetTab(PageMain, "SheetTotal", QStringLiteral("　売上累計結果　"));
  GridTotal = MakeSheetGrid(SheetTotal, "GridTotal");
  const std::pair<TStringGrid*, int> grids[] = {{GridCustomerCount, gkCustomerCount}, {GridSales, gkSales}, {GridTotal, gkTotal}};
  for (const auto& [grid, kind] : grids) {
    // Copies with plain names, as a lambda cannot capture a structured binding before C++20.
    TStringGrid* g = grid;
    const int k = kind;
    g->OnDrawCell = [this, g, k](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      PaintCell(g, k, canvas, col, row, rect);
    };
    // Widened cells paint outside their own rectangle, so the whole grid is redrawn after a scroll
    // or a new selection, not just the cells that changed.
    g->OnTopLeftChanged = [g](QObject*) { g->InvalidateGrid(); };
    g->OnSelectCell = [g](QObject*, int, int, bool&) { g->InvalidateGrid(); };
  }
}

TFormNo1OfToday::~TFormNo1OfToday() = default;

TFormNo1OfToday* GetFormNo1OfToday() {
  // QPointer turns null when the page is destroyed, and the next call then makes a new one instead
  // of returning a dangling pointer.
  static QPointer<TFormNo1OfToday> page;
  if (!page) page = CreateChildPage<TFormNo1OfToday>();
  return page;
}

void TFormNo1OfToday::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // While this flag is set LoadData stops after its base part, so changing the mode and dates
  // below builds no tables. The guard puts the former value back on leaving.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  LoadedMonth = 0;
  SetTermMode(2);
  StartDate = EndDate = Date();
  PanelOffice->hide();
  ComboShop->setEnabled(false);
  PageMain->setCurrentIndex(0);
  PrintOrientation = 0;
}

void TFormNo1OfToday::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(QStringLiteral("  ") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日(\"ddd\")\""), StartDate) +
           QStringLiteral("の本日のNo.1"));
}

void TFormNo1OfToday::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  // Cleared first because FillSalesGrid sets a winner only for sales above zero; otherwise the
  // winner of the last load would stay on a day without sales.
  TopTechShop = TopItemShop = nullptr;
  TAnalyzeWaitCursor cursor;
  // Must come before the fills: they query the day table and read the lists that it renews.
  MonthChanged();
  FillCustomerCountGrid();
  FillSalesGrid();
  FillTotalGrid();
}

// Read afresh on every load: a slip saved since the last look counts at once.
void TFormNo1OfToday::MonthChanged() {
  const int year = YearOf(StartDate), month = MonthOf(StartDate);
  LoadedMonth = year * 100 + month;
  // The whole month is needed even for a day early in it, as a day's share of the target is
  // measured against the later open days too. Slips after StartDate are left out by the fills' own
  // date ranges.
  const TDateTime first = EncodeDate(year, month, 1), last = EndOfTheMonth(first);
  GetDModuleNo1OfToday()->BuildDayTable(first, last);
  FLists->ShopDayLists.clear();
  FLists->ShopTargets.clear();
  for (TShop* shop : *ShopList) {
    if (!shop->GetEnabled()) continue;
    auto days = std::make_unique<TShopDailyDataList>();
    days->SetShop(shop);
    days->Build(first, last);
    GetDModuleToday()->LoadShopDays(days.get(), false);
    FLists->ShopDayLists.push_back(std::move(days));
    auto target = TVesmarScore::NewForOwner(1);
    GetDModuleMonthly()->LoadTarget(shop->ID(), year, month, target.get());
    // FindShopTarget searches by this ID, so it is set after LoadTarget has filled the score.
    target->SetID(shop->ID());
    FLists->ShopTargets.push_back(std::move(target));
  }
}

const TShopDailyDataList* TFormNo1OfToday::DayList(const TShop* shop) const {
  for (const auto& list : FLists->ShopDayLists)
    if (shop && list->Shop && list->Shop->ID() == shop->ID()) return list.get();
  return nullptr;
}

TVesmarScore* TFormNo1OfToday::FindShopTarget(int shopID) const {
  for (const auto& target : FLists->ShopTargets)
    if (target->ID() == shopID) return target.get();
  return nullptr;
}

// The share of the month's target that falls on one day: its weight over the weights of all open
// days. With open days weighing 1, 1 and 2 the last gets 2 / 4 = 0.5, so a monthly target of
// 1,000,000 gives it 500,000. A closed day or a weight sum of 0 gives 0.
double TFormNo1OfToday::GetDayWeightRatio(const TShop* shop, TDateTime day) const {
  const TShopDailyDataList* list = DayList(shop);
  if (!list) return 0;
  double sum = 0, weight = 0;
  for (int i = 0; i < list->Count(); ++i) {
    const TShopDailyData* d = list->GetItem(i);
    if (d->Closed) continue;
    sum += d->SalesWeight;
    if (SameDate(d->Date, day)) weight = d->SalesWeight;
  }
  return sum > 0 ? weight / sum : 0;
}

int TFormNo1OfToday::CountOpenDays(const TShop* shop, TDateTime date) const {
  const TShopDailyDataList* list = DayList(shop);
  if (!list) return 0;
  int count = 0;
  for (int i = 0; i < list->Count(); ++i) {
    const TShopDailyData* d = list->GetItem(i);
    // Rounding both down drops the time of day, so a date such as the last moment of a month still
    // compares as that day.
    if (std::floor(d->Date) <= std::floor(date) && !d->Closed) ++count;
  }
  return count;
}

// The caller sets the row count first and fills the figures after. With three shops the columns
// start at 1, 3 and 5 when each takes two, 7 columns in all, or at 1, 2 and 3.
void TFormNo1OfToday::PrepareShopColumns(TStringGrid* grid, bool twoColumns) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      // Old shop pointers must go before the new layout: one left in a column that is now a second
      // half would be taken for a shop by the fill loops.
      grid->SetObjects(c, r, nullptr);
    }
  int col = 1;
  std::vector<std::pair<int, TShop*>> shops;
  for (TShop* shop : *ShopList) {
    if (!shop->GetEnabled()) continue;
    shops.push_back({col, shop});
    col += twoColumns ? 2 : 1;
  }
  const int count = std::max(col, 2);
  grid->SetColCount(count);
  if (grid->RowCount() < 3) grid->SetRowCount(3);
  for (const auto& [c, shop] : shops) {
    // Only the first column of a pair carries the shop. The second stays without an object, which
    // makes the fill loops skip it and StyleOf widen it.
    grid->SetObjects(c, 1, shop);
    if (twoColumns) {
      QString first, second;
      SplitName(shop->GetCaption(), first, second, true);
      grid->SetCells(c, 1, first);
      grid->SetCells(c + 1, 1, second);
      grid->SetCells(c, 2, QStringLiteral("累計"));
      grid->SetCells(c + 1, 2, QStringLiteral("本日"));
    } else {
      grid->SetCells(c, 1, shop->GetCaption());
    }
  }
  grid->SetFixedCols(1);
  grid->SetDefaultColWidth(twoColumns ? 40 : 81);
  for (int c = 1; c < count; ++c) grid->SetColWidths(c, twoColumns ? 40 : 81);
  grid->SetColWidths(0, 80);
}

void TFormNo1OfToday::FillCustomerCountGrid() {
  TStringGrid* g = GridCustomerCount;
  g->SetRowCount(12);
  PrepareShopColumns(g, true);
  g->SetFixedRows(3);
  TDModuleNo1OfToday* dm = GetDModuleNo1OfToday();
  // New customers are what is left of the others once those with a type other than 1 are taken
  // off, so a slip without a type counts as new. Likewise the male count is everything but sex
  // code 1, a missing code included.
  const QString sql = QStringLiteral(
      "SELECT N.ShopID, SUM(N.CNT) AS CNT, SUM(N.NormalCustomerCount - N.NotNewCount) AS NewCount, "
      "SUM(N.CNT - N.FemaleCount) AS MaleCount, SUM(N.CutCount) AS CutCount, SUM(N.ColorCount) AS ColorCount, "
      "SUM(N.PermCount) AS PermCount FROM \"~No1OfToday_01.db\" N WHERE (N.\"Date\" BETWEEN :START AND :END) "
      "GROUP BY N.ShopID");
  const auto open = [&](TQuery& q, TDateTime from) {
    q.Close();
    q.SetSQLText(sql);
    SetSheetRangeParams(q, 0, 9999, from, StartDate);
    q.Open();
  };
  TDataSetCloser dayCloser(dm->QueryDay), totalCloser(dm->QueryTotal);
  open(dm->QueryDay, StartDate);
  open(dm->QueryTotal, StartOfTheMonth(StartDate));
  g->SetCells(0, 0, QStringLiteral("動員集計結果"));
  g->SetObjects(0, 0, kTitleMarker);
  const char* labels[] = {"目標", "総客", "新規", "パーマ", "カット", "カラー", "男性", "比率％", "比率合計"};
  for (int i = 0; i < 9; ++i) g->SetCells(0, 3 + i, QString::fromUtf8(labels[i]));
  // The order must match the labels of rows 4 to 9, as figure i goes to row 4 + i.
  const char* figures[] = {"CNT", "NewCount", "PermCount", "CutCount", "ColorCount", "MaleCount"};
  for (int c = 1; c < g->ColCount(); ++c) {
    if (!IsShopCell(g, c, 1)) continue;
    auto* shop = static_cast<TShop*>(g->Objects(c, 1));
    if (TVesmarScore* target = FindShopTarget(shop->ID())) {
      const int customers = target->GetInteger(QStringLiteral("客数"));
      g->SetCells(c, 3, CountText(customers));
      // The left column has the month's target, the right one the day's share, rounded to a whole
      // customer: 300 with a ratio of 0.04 gives 12.
      g->SetCells(c + 1, 3, CountText(int(std::nearbyint(customers * GetDayWeightRatio(shop, StartDate)))));
    }
    if (dm->QueryTotal.Locate(QStringLiteral("ShopID"), shop->ID())) {
      TQuery& q = dm->QueryTotal;
      for (int i = 0; i < 6; ++i) g->SetCells(c, 4 + i, CountText(q.FieldByName(QString::fromLatin1(figures[i])).AsInteger()));
      // The floor of 1 guards the divisions. With 200 slips, 30 perms and 50 colours row 10 shows
      // 15.0% and 25.0% and row 11 their sum, 40.0%; all are of the month to date, even the one in
      // the right column.
      const double cnt = std::max(1, q.FieldByName(QStringLiteral("CNT")).AsInteger());
      const double perm = q.FieldByName(QStringLiteral("PermCount")).AsInteger();
      const double color = q.FieldByName(QStringLiteral("ColorCount")).AsInteger();
      g->SetCells(c, 10, RateText(perm / cnt * 100));
      g->SetCells(c + 1, 10, RateText(color / cnt * 100));
      g->SetCells(c, 11, RateText((perm + color) / cnt * 100));
    }
    if (dm->QueryDay.Locate(QStringLiteral("ShopID"), shop->ID()))
      for (int i = 0; i < 6; ++i)
        g->SetCells(c + 1, 4 + i, CountText(dm->QueryDay.FieldByName(QString::fromLatin1(figures[i])).AsInteger()));
  }
  FitColumns(g, 40);
}

void TFormNo1OfToday::FillSalesGrid() {
  TStringGrid* g = GridSales;
  g->SetRowCount(10);
  PrepareShopColumns(g, false);
  g->SetFixedRows(2);
  TDModuleNo1OfToday* dm = GetDModuleNo1OfToday();
  TQuery& q = dm->QueryDay;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT N.ShopID, SUM(N.TechSales) AS TechSales, SUM(N.ItemSales) AS ItemSales "
                              "FROM \"~No1OfToday_01.db\" N WHERE (N.\"Date\" BETWEEN :START AND :END) GROUP BY N.ShopID"));
  SetSheetRangeParams(q, 0, 9999, StartDate, StartDate);
  q.Open();
  g->SetCells(0, 0, QStringLiteral("技術・店販売上"));
  g->SetObjects(0, 0, kTitleMarker);
  const char* labels[] = {"技術売上結果", "1日目標", "技術売上", "比率％", "店販売上結果", "1日目標", "店販売上", "比率％"};
  // Rows 2 and 6 are section headings without figures; targets go to rows 3 and 7, sales to 4 and
  // 8, rates to 5 and 9.
  for (int i = 0; i < 8; ++i) g->SetCells(0, 2 + i, QString::fromUtf8(labels[i]));
  Currency bestTech, bestItem;
  for (int c = 1; c < g->ColCount(); ++c) {
    if (!IsShopCell(g, c, 1)) continue;
    auto* shop = static_cast<TShop*>(g->Objects(c, 1));
    Currency tech, item;
    if (q.Locate(QStringLiteral("ShopID"), shop->ID())) {
      tech = q.FieldByName(QStringLiteral("TechSales")).AsCurrency();
      item = q.FieldByName(QStringLiteral("ItemSales")).AsCurrency();
      g->SetCells(c, 4, MoneyText(tech));
      g->SetCells(c, 8, MoneyText(item));
      // Strictly greater and starting from zero: on a tie the shop earlier in ShopList stays the
      // winner, and sales of zero or less never win.
      if (tech > bestTech) {
        bestTech = tech;
        TopTechShop = shop;
      }
      if (item > bestItem) {
        bestItem = item;
        TopItemShop = shop;
      }
    }
    if (TVesmarScore* target = FindShopTarget(shop->ID())) {
      const double ratio = GetDayWeightRatio(shop, StartDate);
      const Currency techTarget = target->GetCurrency(QStringLiteral("技術売上")) * ratio;
      const Currency itemTarget = target->GetCurrency(QStringLiteral("店販売上")) * ratio;
      g->SetCells(c, 3, MoneyText(techTarget));
      g->SetCells(c, 7, MoneyText(itemTarget));
      // A target of zero would divide by zero, so the rate then stays blank. Sales of 45,000
      // against 60,000 give 75.0%.
      if (techTarget > Currency()) g->SetCells(c, 5, RateText(tech / techTarget * 100));
      if (itemTarget > Currency()) g->SetCells(c, 9, RateText(item / itemTarget * 100));
    }
  }
  LabelTopOfTechSales->setText(TopTechShop ? TopTechShop->GetCaption() : QStringLiteral("該当なし"));
  LabelTopOfItemSales->setText(TopItemShop ? TopItemShop->GetCaption() : QStringLiteral("該当なし"));
  FitColumns(g, 81);
}

void TFormNo1OfToday::FillTotalGrid() {
  TStringGrid* g = GridTotal;
  g->SetRowCount(11);
  PrepareShopColumns(g, false);
  // The last row needs columns 1 to 6 for three pairs of label and sum, even when fewer than six
  // shops are enabled.
  if (g->ColCount() < 7) g->SetColCount(7);
  g->SetFixedRows(2);
  TDModuleNo1OfToday* dm = GetDModuleNo1OfToday();
  TQuery& q = dm->QueryTotal;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT N.ShopID, SUM(N.TechSales) AS TechSales, SUM(N.ItemSales) AS ItemSales, "
                              "SUM(N.TotalSales) AS TotalSales, COUNT(DISTINCT N.\"Date\") AS Days "
                              "FROM \"~No1OfToday_01.db\" N WHERE (N.\"Date\" BETWEEN :START AND :END) GROUP BY N.ShopID"));
  SetSheetRangeParams(q, 0, 9999, StartOfTheMonth(StartDate), StartDate);
  q.Open();
  g->SetCells(0, 0, QStringLiteral("売上累計結果"));
  g->SetObjects(0, 0, kTitleMarker);
  const char* labels[] = {"営業日数", "稼働日数", "技術目標", "技術売上", "店販目標", "店販売上", "総売目標", "総売上", "全店"};
  for (int i = 0; i < 9; ++i) g->SetCells(0, 2 + i, QString::fromUtf8(labels[i]));
  Currency techSum, itemSum, totalSum;
  bool any = false;
  for (int c = 1; c < g->ColCount(); ++c) {
    if (!IsShopCell(g, c, 1)) continue;
    auto* shop = static_cast<TShop*>(g->Objects(c, 1));
    // Open days cover the whole month, while the worked days in row 3 stop at StartDate and count
    // only days with a slip that is no claim.
    g->SetCells(c, 2, QString::number(CountOpenDays(shop, EndOfTheMonth(StartDate))));
    if (q.Locate(QStringLiteral("ShopID"), shop->ID())) {
      g->SetCells(c, 3, QString::number(q.FieldByName(QStringLiteral("Days")).AsInteger()));
      const Currency tech = q.FieldByName(QStringLiteral("TechSales")).AsCurrency();
      const Currency item = q.FieldByName(QStringLiteral("ItemSales")).AsCurrency();
      const Currency total = q.FieldByName(QStringLiteral("TotalSales")).AsCurrency();
      g->SetCells(c, 5, MoneyText(tech));
      g->SetCells(c, 7, MoneyText(item));
      g->SetCells(c, 9, MoneyText(total));
    }
    if (TVesmarScore* target = FindShopTarget(shop->ID())) {
      g->SetCells(c, 4, MoneyText(target->GetCurrency(QStringLiteral("技術売上"))));
      g->SetCells(c, 6, MoneyText(target->GetCurrency(QStringLiteral("店販売上"))));
      g->SetCells(c, 8, MoneyText(target->GetCurrency(QStringLiteral("総売上"))));
    }
  }
  // The sums of every shop of the month to date, the enabled shops or not.
  for (q.First(); !q.Eof(); q.Next()) {
    // The Locate calls above moved the cursor, hence the restart at the first row. Without a row
    // this stays false and the three sum cells are left blank.
    any = true;
    techSum += q.FieldByName(QStringLiteral("TechSales")).AsCurrency();
    itemSum += q.FieldByName(QStringLiteral("ItemSales")).AsCurrency();
    totalSum += q.FieldByName(QStringLiteral("TotalSales")).AsCurrency();
  }
  g->SetCells(1, 10, QStringLiteral("技術売上"));
  g->SetCells(3, 10, QStringLiteral("店販売上"));
  g->SetCells(5, 10, QStringLiteral("総合売上"));
  if (any) {
    g->SetCells(2, 10, MoneyText(techSum));
    g->SetCells(4, 10, MoneyText(itemSum));
    g->SetCells(6, 10, MoneyText(totalSum));
  }
  FitColumns(g, 81);
}

void TFormNo1OfToday::PaintCell(TStringGrid* grid, int kind, QPainter& canvas, int col, int row, const QRect& rect) {
  const TCellStyle style = StyleOf(grid, kind, col, row);
  const QRect r = style.Widen ? rect.adjusted(-2, 0, 0, 0) : rect;
  canvas.save();
  // The clip is set to the widened rectangle; with the bare cell as clip the extra 2 pixels on the
  // left would be cut off.
  canvas.setClipRect(r);
  DrawSheetCell(canvas, r, grid->Cells(col, row), style.Color, style.Align);
  canvas.restore();
}

// ---- settings, print and export ------------------------------------------------------------

void TFormNo1OfToday::ButtonConfigClick() { GetNo1OfTodayConfigDlg()->Execute(); }

QString TFormNo1OfToday::GetExportFileName() {
  const QWidget* current = PageMain->currentWidget();
  if (current == SheetCustomerCount) return Title() + QStringLiteral("-動員集計結果.csv");
  if (current == SheetSales) return Title() + QStringLiteral("-技術・店販売上.csv");
  if (current == SheetTotal) return Title() + QStringLiteral("-売上累計結果.csv");
  return Title();
}

void TFormNo1OfToday::ExportCSV(const QString& fileName) {
  const QWidget* current = PageMain->currentWidget();
  TStringGrid* grid = current == SheetCustomerCount ? GridCustomerCount
                      : current == SheetSales       ? GridSales
                      : current == SheetTotal       ? GridTotal
                                                    : nullptr;
  if (grid) ExportGridFile(grid, fileName);
}

void TFormNo1OfToday::PrintCellStyle(TStringGrid* grid, int kind, int col, int row, TCellParam& param) {
  const TCellStyle style = StyleOf(grid, kind, col, row);
  param.Color = style.Color;
  param.HorzAlign = static_cast<unsigned char>(style.Align);
  if (style.Widen) param.Rect.adjust(-2, 0, 0, 0);
}

// The picture keeps its proportions and is scaled until it fills the box in one direction. With
// 800 x 600 in a box of 400 x 200, rx = 2 and ry = 3, so the height decides and 267 x 200 results.
// Small pictures are enlarged the same way. An empty picture or box returns early, which also
// keeps the divisions from zero.
QSize TFormNo1OfToday::FittedPictureSize(QSize picture, QSize box, bool stretch) {
  if (!stretch || picture.isEmpty() || box.isEmpty()) return picture;
  const double rx = double(picture.width()) / box.width(), ry = double(picture.height()) / box.height();
  if (rx <= ry) return {int(std::lround(picture.width() / ry)), box.height()};
  return {box.width(), int(std::lround(picture.height() / rx))};
}

void TFormNo1OfToday::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TVesmarGridPrinter p(&Sender->Printer().Printer());
  p.ResetLayout();
  p.MarginLeft = p.MarginTop = p.MarginRight = p.MarginBottom = 0;
  p.TitleHeight = 48;
  p.Color = clWhite;
  p.Title = Title();
  p.SetOrientation(Param->Orientation);
  const std::pair<TStringGrid*, int> grids[] = {{GridCustomerCount, gkCustomerCount}, {GridSales, gkSales}, {GridTotal, gkTotal}};
  for (const auto& [grid, kind] : grids) {
    const int k = kind;
    p.AddGrid(QString(), grid, [k](TStringGrid* g, QPainter&, int col, int row, TCellParam& param) {
      PrintCellStyle(g, k, col, row, param);
    });
  }
  p.Spacing = 0;
  p.OnDrawPage = [this](TVesmarPrinter* printer, QPainter& canvas) { DrawPrintHeader(printer, canvas); };
  // The automatic size must be known before the header's height is taken from it. A content height
  // of 900 gives a top margin of 300 and a page of 1200, of which 300 is a quarter.
  p.AutoSize();
  // The header takes the top quarter of the page; the title band and the grids follow.
  p.MarginTop = p.ContentHeight / 3;
  p.SetContentHeight(p.ContentHeight + p.MarginTop);
  if (Param->Preview)
    p.Preview();
  else
    p.Print();
}

// Uses the margins and title height that PrintReport has set. With a top margin of 300 the banner
// ends at 60 and the boxes run from 64 to 292.
void TFormNo1OfToday::DrawPrintHeader(TVesmarPrinter* printer, QPainter& canvas) {
  const TNo1OfTodayEnv& env = Environment->No1OfToday;
  const int left = printer->MarginLeft, width = printer->ContentWidth - printer->MarginLeft - printer->MarginRight;
  const int top = printer->MarginTop;
  canvas.save();
  QFont font = canvas.font();
  font.setPixelSize(std::max(1, font.pixelSize() > 0 ? font.pixelSize() + 2 : 14));
  canvas.setFont(font);
  // The banner across the header's top strip, the date in the title band below the header.
  const int bannerBottom = std::max(16, top / 5);
  canvas.setPen(ToQColor(env.TitleColor));
  DrawBandText(canvas, QStringLiteral("本日のNO.1 !"), QRect(left, 4, width, bannerBottom - 4));
  canvas.setPen(ToQColor(env.DateColor));
  DrawBandText(canvas, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), StartDate),
               QRect(left, top + 8, width, std::max(1, printer->TitleHeight - 8)));
  // The three boxes below the banner.
  const int third = width / 3;
  const int boxTop = bannerBottom + 4, boxBottom = std::max(boxTop + 1, top - 8);
  const QRect leftBox(left + 4, boxTop, third - 8, boxBottom - boxTop);
  const QRect middle(left + third, boxTop, third, boxBottom - boxTop);
  const QRect rightBox(left + 2 * third + 4, boxTop, width - 2 * third - 8, boxBottom - boxTop);
  DrawNo1Box(canvas, QStringLiteral("技術売上No.1"), TopTechShop, leftBox);
  DrawPicture(canvas, middle);
  DrawNo1Box(canvas, QStringLiteral("店販売上No.1"), TopItemShop, rightBox);
  canvas.restore();
}

// The caption gets the top third and the shop's name the rest: in a box 228 high the third is 76,
// so the caption has 60 and the name 144. A null shop prints 該当なし.
void TFormNo1OfToday::DrawNo1Box(QPainter& canvas, const QString& caption, const TShop* shop, const QRect& rect) {
  canvas.save();
  canvas.setPen(QPen(Qt::black, 2));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRoundedRect(rect, 16, 16);
  const int third = rect.height() / 3;
  canvas.setPen(Qt::black);
  DrawFitText(canvas, caption, QRect(rect.left() + 8, rect.top() + 8, rect.width() - 16, std::max(1, third - 16)));
  canvas.setPen(ToQColor(Environment->No1OfToday.ShopColor));
  DrawFitText(canvas, shop ? shop->GetCaption() : QStringLiteral("該当なし"),
              QRect(rect.left() + 8, rect.top() + third, rect.width() - 16, std::max(1, rect.height() - third - 8)));
  canvas.restore();
}

void TFormNo1OfToday::DrawPicture(QPainter& canvas, const QRect& rect) {
  const TNo1OfTodayEnv& env = Environment->No1OfToday;
  // A missing or unreadable picture is no error: the middle box stays empty and the rest of the
  // header is printed.
  if (env.GraphicFileName.isEmpty() || !QFileInfo::exists(env.GraphicFileName)) return;
  QImage picture(env.GraphicFileName);
  if (picture.isNull()) return;
  const QSize size = FittedPictureSize(picture.size(), rect.size(), env.StretchGraphic);
  if (size != picture.size())
    picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Centred by half the difference, which is negative for a picture left at its own size and
  // larger than the box; it then reaches past the edges on both sides.
  canvas.drawImage(QPoint(rect.left() + (rect.width() - picture.width()) / 2,
                          rect.top() + (rect.height() - picture.height()) / 2),
                   picture);
}

void TFormNo1OfToday::DrawFitText(QPainter& canvas, const QString& text, const QRect& rect) {
  if (text.isEmpty() || rect.isEmpty()) return;
  const QFont saved = canvas.font();
  QFont font = saved;
  font.setPixelSize(100);
  const QFontMetrics metrics(font);
  const int textWidth = std::max(1, metrics.horizontalAdvance(text));
  // Text width grows about in step with the font size, so one measurement at 100 pixels is enough.
  // A text 400 wide at that size in a box of 325 x 144 gets 81 pixels, as the width is the tighter
  // limit.
  const int height = std::min(rect.height(), int(std::lround(double(rect.width()) * 100 / textWidth)));
  font.setPixelSize(std::max(1, height));
  canvas.setFont(font);
  canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
  canvas.setFont(saved);
}

void TFormNo1OfToday::DrawBandText(QPainter& canvas, const QString& text, const QRect& band) {
  const QFont saved = canvas.font();
  QFont font = saved;
  // Unlike DrawFitText this takes the size from the band's height alone; the width of the text
  // plays no part.
  font.setPixelSize(std::max(1, band.height()));
  canvas.setFont(font);
  canvas.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, text);
  canvas.setFont(saved);
}
