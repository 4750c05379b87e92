/*
 * Counts technique customers by month and analysis item and shows them as a table with percentages
 * and as stacked bars. A change of shop or month range only raises a flag; the next
 * LoadTransitionData rebuilds the work table, reads the month totals, lays out the month columns
 * and runs a count query for each item. FMonthParams ties these steps together, since it holds the
 * year, month and total behind each column and the item rows are filled from it. An item's bar
 * colour travels in the object slot of its caption cell, from where both screen painting and
 * printing take it.
 */
#include "analyses/pages/VesmarTransitionOfTechRateFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "analyses/pages/VesmarAnalyzeOptionFm.h"
#include "analyses/pages/VesmarTransitionSheet.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedBarSeries>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>

#include <map>

namespace {

// Horizontal offsets of the colour square from the cell's left edge, giving a box 14 wide. The
// right offset is also the caption's indent, so screen and print keep text and square apart.
constexpr int kSquareLeft = 4;
constexpr int kSquareRight = 18;

// The colours of the charted items in turn ($BBGGRR).
const TColor kSeriesColors[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0FF, 0xC000C0, 0xA0A000,
                                0x0080FF, 0x808000, 0x8000FF, 0x408080, 0xFF8080, 0x80C0FF};

QString MonthText(int month) { return QString::number(month) + QStringLiteral("月"); }

// The count followed by its share of the month's technique customers in brackets.
QString CountText(int count, int techCount) {
  // A month without technique customers gives "-" instead of dividing by zero. For 3 of 12 the
  // share is 3 / 12 * 100, shown as 3（25.0%）; arg pads shorter shares on the left to five
  // characters, so 5.0% gets one leading blank.
  const QString share = techCount > 0 ? FormatFloat(QStringLiteral("0.0%"), static_cast<double>(count) / techCount * 100.0)
                                      : QStringLiteral("-");
  return FormatFloat(QStringLiteral(",0"), static_cast<double>(count)) + QStringLiteral("（%1）").arg(share, 5);
}

// The object slot of column 0 carries a colour number cast to a pointer, not an object, so it must
// never be dereferenced. An empty slot reads as 0, which stands for no square; no entry of
// kSeriesColors is 0.
TColor RowColor(const TStringGrid* grid, int row) {
  return static_cast<TColor>(reinterpret_cast<std::intptr_t>(grid->Objects(0, row)));
}

// The transition sheet's cell, column 0 with the item's colour square before its caption.
void PaintRateCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  PaintTransitionCell(grid, canvas, col, row, rect, col == 0 && row > 0 ? kSquareRight : 0);
  const TColor square = col == 0 && row > 0 ? RowColor(grid, row) : 0;
  if (square < 1) return;
  const QRect box = MakeRect(rect.x() + kSquareLeft, rect.y() + 2, rect.x() + kSquareRight, RectBottom(rect) - 2);
  canvas.save();
  canvas.fillRect(box, ToQColor(square));
  canvas.setPen(Qt::black);
  // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size, so the box
  // is shrunk to keep the frame on the filled area.
  canvas.drawRect(box.adjusted(0, 0, -1, -1));
  canvas.restore();
}

}  // namespace

TFormTransitionOfTechRate::TFormTransitionOfTechRate(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormTransitionOfTechRate"));
  SetCaption(QStringLiteral("技術客比率"));
  ButtonSelectFields = MakeAnalyzeToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目設定"),
                                             QStringLiteral("表示する項目を設定します"), 100);
  ButtonSelectFields->OnClick = [this](QObject*) { ButtonSelectFieldsClick(); };

  PanelCustomer = MakeAnalyzeSelector(PanelTool, "PanelCustomer", "Label6", QStringLiteral("顧客"), "ComboCustomer", 80,
                                      Label6, ComboCustomer);
  ComboCustomer->addItems({QStringLiteral("全て"), QStringLiteral("男性"), QStringLiteral("女性")});
  static_cast<QHBoxLayout*>(PanelTool->layout())->insertWidget(3, PanelCustomer);
  // The activated signal comes only from a choice by the user, so setting the index in code, as
  // FormCreate does, starts no refresh.
  connect(ComboCustomer, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboCustomerChange(); });

  FSheet = MakeTransitionSheet(TransitionArea);
  Splitter1 = FSheet.Splitter;
  GridData = FSheet.Grid;
  ChartTransition = FSheet.Chart;
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintRateCell(GridData, canvas, col, row, rect);
  };
  GridData->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { GridDataMouseDown(x, y); };

  // Both routines are held as function members and called only through them, so a replacement set
  // after construction takes effect at the next load. BuildWorkTable reports failure by a negative
  // result.
  BuildWorkTable = [](int startShopID, int endShopID, TDateTime start, TDateTime end) {
    return GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(startShopID, endShopID, start, end);
  };
  ItemCountSql = [](const TLargeCategoryAnalyzeItem* item, int staffID, int sex) {
    QString sql;
    GetDModuleTechAnalyze()->BuildItemCountSQL(item, staffID, sex, sql);
    return sql;
  };
}

TFormTransitionOfTechRate::~TFormTransitionOfTechRate() = default;

QChart* TFormTransitionOfTechRate::Chart() const { return ChartTransition->chart(); }

void TFormTransitionOfTechRate::FormCreate() {
  GetDModuleAnalyze();  // loads the analysis items
  TFormCustomTransition::FormCreate();
  ComboCustomer->setCurrentIndex(0);
}

void TFormTransitionOfTechRate::InitControls() {
  TFormCustomTransition::InitControls();
  Initializing = true;
  ShowTransitionSheetOnly();
  PanelVisitType->setVisible(false);
  PanelStaff->setVisible(true);
  SetTaxType(0);
  Initializing = false;
}

// A change of shop or of the month range marks the work table for a rebuild, which the load
// that follows runs first (while the page is being created, the first showing's load).
void TFormTransitionOfTechRate::ShopChanged() {
  // The flag goes up before the base class runs, so that a load started from there already sees
  // it.
  FNeedsBuild = true;
  TFormCustomTransition::ShopChanged();
}

void TFormTransitionOfTechRate::TransitionTermChanged() {
  FNeedsBuild = true;
  TFormCustomTransition::TransitionTermChanged();
}

void TFormTransitionOfTechRate::RebuildWorkTable() {
  TAnalyzeWaitCursor cursor;
  // The flag is cleared whatever the result, so a failed build is not tried again, nor its message
  // repeated, on each change of staff or customer filter. Only a new shop or month range asks for
  // another attempt.
  FNeedsBuild = false;
  FBuildFailed = BuildWorkTable(StartShopID, EndShopID, TransitionStartMonth, TransitionEndMonth) < 0;
  if (FBuildFailed)
    ShowError(QStringLiteral("技術客の集計表を作成できませんでした。\n期間を選び直してもう一度集計してください。"));
}

void TFormTransitionOfTechRate::LoadTransitionData() {
  TAnalyzeWaitCursor cursor;
  // The rebuild has to come before the queries below, because they read the table it makes and
  // FBuildFailed decides whether they run at all.
  if (FNeedsBuild) RebuildWorkTable();
  // 0 means no staff filter; the statement below then has no WHERE clause and no parameter to
  // bind.
  const int staffID = Staff ? Staff->ID() : 0;
  ClearTransitionGrid(GridData);
  QChart* chart = Chart();
  ResetTransitionChart(chart);

  // The technique customers of each month.
  std::map<std::pair<int, int>, int> techCounts;
  if (!FBuildFailed) {
    TQuery& q = GetDModuleTechAnalyze()->QueryTool;
    TDataSetCloser closer(q);
    q.Close();
    // These totals are the denominators of the percentages. They follow the staff filter but not
    // the customer combo, so with 男性 chosen a cell shows the men's share of the whole month, not
    // of the month's men.
    q.SetSQLText(QStringLiteral("SELECT S.Y,S.M,COUNT(S.SlipID) AS CNT FROM \"~Slip_TechLargeCategory.db\" S") +
                 (staffID > 0 ? QStringLiteral(" WHERE S.StaffID=:STAFFID") : QString()) +
                 QStringLiteral(" GROUP BY S.Y,S.M"));
    if (staffID > 0) q.Params().ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
    q.Open();
    for (; !q.Eof(); q.Next())
      techCounts[{static_cast<int>(q.FieldByName(QStringLiteral("Y")).AsInteger()),
                  static_cast<int>(q.FieldByName(QStringLiteral("M")).AsInteger())}] =
          static_cast<int>(q.FieldByName(QStringLiteral("CNT")).AsInteger());
  }

  // c is the next free column. Three months fill columns 1 to 3 and leave c at 4, which is then
  // the column count including the caption column.
  int c = 1;
  FMonthParams.clear();
  QStringList months;
  if (TransitionStartMonth <= TransitionEndMonth) {
    GridData->SetCells(0, 0, QString::number(YearOf(TransitionStartMonth)) + QStringLiteral("年"));
    for (TDateTime m = StartOfTheMonth(TransitionStartMonth); m <= TransitionEndMonth; m = IncMonth(m, 1), ++c) {
      if (GridData->ColCount() <= c) GridData->SetColCount(c + 1);
      auto param = std::make_unique<TMonthParam>(YearOf(m), MonthOf(m));
      // The grouped query returns no row for a month without slips, so a missing key means 0.
      const auto found = techCounts.find({param->Year, param->Month});
      param->TechCount = found == techCounts.end() ? 0 : found->second;
      GridData->SetCells(c, 0, MonthText(param->Month));
      // The header cell gets a bare pointer while FMonthParams keeps ownership. The entries are
      // allocated singly, so their addresses hold when the vector grows.
      GridData->SetObjects(c, 0, param.get());
      months << MonthText(param->Month);
      FMonthParams.push_back(std::move(param));
    }
  }
  // With an empty range c is still 1; the minimum of 2 keeps one ordinary column beside the fixed
  // one.
  GridData->SetColCount(std::max(c, 2));
  GridData->SetFixedCols(1);
  GridData->SetDefaultColWidth(72);
  GridData->SetColWidths(0, 120);

  const TMonthChartAxes axes = AddMonthChartAxes(chart, months, QStringLiteral("客数"), QStringLiteral("人数"));
  QBarCategoryAxis* axisX = axes.Months;
  QValueAxis *axisY = axes.Left, *axisRight = axes.Right;
  auto* stacked = new QStackedBarSeries;
  chart->addSeries(stacked);
  stacked->attachAxis(axisX);
  stacked->attachAxis(axisY);

  int r = 1, charted = 0;
  if (!FBuildFailed)
    for (TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
      // Once a shop is chosen, an item without a visit type, or with one the shop does not have,
      // is left out. r does not advance, so no blank row remains; without a shop the whole list is
      // shown.
      if (Shop && !(item->VisitType && Shop->HasVisitType(item->VisitType))) continue;
      if (GridData->RowCount() <= r) GridData->SetRowCount(r + 1);
      GridData->SetCells(0, r, item->GetCaption());
      // The colour follows the number of items charted so far, not the row, so uncharted rows use
      // none up. With twelve colours the thirteenth charted item has charted = 12 and starts again
      // at the first.
      const TColor color = kSeriesColors[charted % std::size(kSeriesColors)];
      const QString sql = ItemCountSql(item, staffID, ComboCustomer->currentIndex());
      // An item with no statement to run keeps its row with a dash in the first month column, and
      // gets neither bars nor square.
      if (sql.isEmpty()) {
        GridData->SetCells(1, r, QStringLiteral("-"));
        ++r;
        continue;
      }
      // The set belongs to this scope until the series takes it over at release(); for an item
      // that is not charted it is destroyed at the end of the pass.
      auto set = std::make_unique<QBarSet>(item->GetCaption());
      set->setColor(ToQColor(color));
      std::map<std::pair<int, int>, int> counts;
      bool failed = false;
      {
        TQuery& q = GetDModuleTechAnalyze()->QueryTool;
        TDataSetCloser closer(q);
        // Errors are caught item by item, so one failing statement is logged and marks its own row
        // while the remaining items are still counted. Counts read before the failure are dropped,
        // because the row is left before the month loop.
        try {
          q.Close();
          q.SetSQLText(sql);
          q.Open();
          for (; !q.Eof(); q.Next())
            counts[{static_cast<int>(q.FieldByName(QStringLiteral("Y")).AsInteger()),
                    static_cast<int>(q.FieldByName(QStringLiteral("M")).AsInteger())}] =
                static_cast<int>(q.FieldByName(QStringLiteral("CNT")).AsInteger());
        } catch (const std::exception& e) {
          AddErrorLogLine(QStringLiteral(" [TFormTransitionOfTechRate] 集計項目「") + item->GetCaption() +
                          QStringLiteral("」を数えられませんでした: ") + ErrorLogText(e));
          failed = true;
        }
      }
      if (failed) {
        GridData->SetCells(1, r, QStringLiteral("ERROR"));
        ++r;
        continue;
      }
      // Columns start at 1 and FMonthParams at 0, hence col - 1. A value is appended even for a
      // month without a count, because a bar set is matched to the month categories by position;
      // skipping a zero would shift later bars to the left.
      for (int col = 1; col <= static_cast<int>(FMonthParams.size()); ++col) {
        const TMonthParam* month = FMonthParams[static_cast<size_t>(col - 1)].get();
        const auto found = counts.find({month->Year, month->Month});
        const int count = found == counts.end() ? 0 : found->second;
        GridData->SetCells(col, r, CountText(count, month->TechCount));
        set->append(count);
      }
      // Only items flagged AddTotal are stacked and given a square; the others appear as figures
      // in the table alone.
      if (item->AddTotal) {
        GridData->SetObjects(0, r, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(color)));
        stacked->append(set.release());
        ++charted;
      }
      ++r;
    }
  GridData->SetRowCount(std::max(r, 2));
  GridData->SetFixedRows(1);
  WidenTransitionColumns(GridData, 72);
  SizeTransitionSheet(FSheet, (kTransitionRowHeight + 4) * (GridData->RowCount() + 1));

  // The left axis over the stacked totals, the right one over the technique customers.
  qreal top = 0;
  for (int i = 0; i < static_cast<int>(FMonthParams.size()); ++i) {
    qreal sum = 0;
    // at(i) is valid for each month because every stacked set received one value per entry of
    // FMonthParams.
    for (QBarSet* set : stacked->barSets()) sum += set->at(i);
    top = std::max(top, sum);
  }
  // The highest stack gets 30 percent headroom, with a floor of 10: a top of 40 gives 52, while 5
  // gives 6.5 and is raised to 10. The floor also keeps the range from collapsing when there are
  // no figures.
  axisY->setRange(0, std::max<qreal>(top * 1.3, 10));
  axisRight->setRange(0, std::max<qreal>(top * 1.3, 10));
  GridData->InvalidateGrid();
}

// Leaves FNeedsBuild alone, since the customer filter enters only the item statements and the
// existing work table still serves.
void TFormTransitionOfTechRate::ComboCustomerChange() { RefreshTransition(); }

void TFormTransitionOfTechRate::ButtonSelectFieldsClick() { ShowPage(GetFormAnalyzeOption(), this); }

void TFormTransitionOfTechRate::GridDataMouseDown(int x, int y) {
  int col = -1, row = -1;
  // A click on the header row or outside the cells leaves the current row as it was; the grid is
  // repainted either way.
  if (GridData->MouseToCell(x, y, col, row) && row >= GridData->FixedRows() && row < GridData->RowCount())
    GridData->SetRow(row);
  GridData->InvalidateGrid();
}

void TFormTransitionOfTechRate::ExportCSV(const QString& fileName) { ExportTransitionGrid(GridData, fileName); }

void TFormTransitionOfTechRate::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTransition::PrintReport(Sender, Param);
  auto cell = [](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
    TransitionPrintCell(col, row, param);
    if (row > 0 && col == 0) {
      const TColor square = RowColor(grid, row);
      if (square >= 1) {
        const QRect& r = param.Rect;
        // The square must be painted before param.Rect is replaced, since r refers to that same
        // rectangle. The cell's left edge then moves 18 to the right, past the square, as the
        // indent does on screen.
        canvas.fillRect(MakeRect(r.x() + kSquareLeft, r.y() + 2, r.x() + kSquareRight, RectBottom(r) - 2), ToQColor(square));
        param.Rect = MakeRect(r.x() + kSquareRight, r.y(), RectRight(r), RectBottom(r));
      }
    }
  };
  auto chart = [this](TGridParam* grid, QPainter& canvas, int& x, int& y) {
    DrawChartBelowTable(Chart(), canvas, x, y, grid->Width);
  };
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, cell, chart, ChartBelowTableExtent(GridData));
  ChartTransition->update();
}

TFormTransitionOfTechRate* GetFormTransitionOfTechRate() {
  static QPointer<TFormTransitionOfTechRate> page;
  // QPointer turns null when the page is destroyed, so the next call creates a new page instead of
  // returning a dangling pointer.
  if (!page) page = CreateChildPage<TFormTransitionOfTechRate>();
  return page;
}
