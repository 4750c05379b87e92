/*
 * Shows a month-by-month sales trend as a grid over a two-line chart, for one selected item. A
 * reload builds the monthly slip work table for the shop or staff member, then FillTrend sums it
 * into FMonthFigures and derives the twelve-month totals, the grid rows, the two series and the
 * axis ranges from that map. Picking another item skips the build and runs FillTrend again on the
 * same table, which FBuilt permits once a build has succeeded. Printing and CSV export take the
 * grid and chart as FillTrend last left them, so a load has to come first.
 */
#include "shopreports/ambrel/VesmarAnalyzeForAmbrelFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/ChartNumbers.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The items and their sums over the work table: sales with claim slips, counts without them.
struct TTrendItem {
  const char* Caption;
  const char* Field;
  const char* Sum;
};
const TTrendItem kTrendItems[] = {{"技術売上", "TechSales", "SUM(W.TechSalesWithoutTax)"},
                                  {"店販売上", "ItemSales", "SUM(W.ItemSalesWithoutTax)"},
                                  {"総売上", "TotalSales", "SUM(W.TotalSalesWithoutTax)"},
                                  {"総客数", "TotalCnt", "SUM(W.IsNotClaim)"},
                                  {"技術客数", "TechCnt", "SUM(W.IsTech * W.IsNotClaim)"},
                                  {"新規客数", "NewCnt", "SUM(W.IsNew * W.IsNotClaim)"},
                                  {"再来客数", "RetCnt", "SUM(W.IsRet * W.IsNotClaim)"},
                                  {"固定客数", "FixCnt", "SUM(W.IsFix * W.IsNotClaim)"},
                                  {"指名客数", "NamedCnt", "SUM(W.IsNamed * W.IsNotClaim)"}};
// The position here is the grid row: FillTrend writes its results to rows 1 to 6 by number, so a
// change of order has to be made there too.
const char* const kTrendRows[] = {"月", "当月実績", "12ヶ月合計", "趨勢誤差", "趨勢伸率", "12ヶ月平均", "半期UP率"};
constexpr int kTrendRowCount = 7;
// The earliest figure needed belongs to the half-year comparison of the first column. With a range
// from 2019-10, that is the total ending 2019-04, which starts at 2018-05, 17 months before the
// range; 18 covers it with a month to spare.
constexpr int kTrendBackMonths = 18;

}  // namespace

TFormAnalyzeForAmbrel::TFormAnalyzeForAmbrel(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForAmbrel"));
  SetCaption(QStringLiteral("売上趨勢表"));
  auto* layout = qobject_cast<QVBoxLayout*>(TransitionArea->layout());
  if (!layout) {
    layout = new QVBoxLayout(TransitionArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  Panel1 = new QWidget(TransitionArea);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* tool = new QHBoxLayout(Panel1);
  tool->setContentsMargins(8, 4, 8, 4);
  Label6 = new QLabel(QStringLiteral("集計項目"), Panel1);
  Label6->setObjectName(QStringLiteral("Label6"));
  ComboTotalType = new QComboBox(Panel1);
  ComboTotalType->setObjectName(QStringLiteral("ComboTotalType"));
  // The entries keep the order of kTrendItems, because FillTrend uses the combo index directly as
  // the index of that array.
  for (const TTrendItem& item : kTrendItems) ComboTotalType->addItem(QString::fromUtf8(item.Caption));
  ComboTotalType->setMaxVisibleItems(99);
  tool->addWidget(Label6);
  tool->addWidget(ComboTotalType);
  tool->addStretch(1);
  layout->addWidget(Panel1);

  Splitter1 = new QSplitter(Qt::Vertical, TransitionArea);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  auto* gridHost = new QWidget(Splitter1);
  gridHost->setObjectName(QStringLiteral("PanelGrid"));
  GridData = MakeSheetGrid(gridHost, "GridData");
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  GridData->setFont(font);
  GridData->SetRowCount(kTrendRowCount);
  GridData->SetColCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->SetDefaultColWidth(70);
  gridHost->setMinimumHeight(80);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  // The selected row is coloured across its full width, so a new selection repaints the whole grid
  // and not just the cell.
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->InvalidateGrid(); };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };

  auto* chart = new QChart;
  LocalizeChartNumbers(chart);
  chart->setBackgroundBrush(Qt::white);
  Series1 = new QLineSeries(chart);
  Series1->setName(QStringLiteral("当月実績"));
  Series1->setColor(Qt::red);
  Series1->setPointsVisible(false);
  Series2 = new QLineSeries(chart);
  Series2->setName(QStringLiteral("12ヶ月合計"));
  Series2->setColor(QColor(0, 128, 0));
  Series2->setPointsVisible(false);
  chart->addSeries(Series1);
  chart->addSeries(Series2);
  auto* axisX = new QCategoryAxis(chart);
  axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  auto* axisRight = new QValueAxis(chart);
  auto* axisLeft = new QValueAxis(chart);
  // Whole yen on both sides ("%d" shows nothing with the chart's localised numbers).
  axisRight->setLabelFormat(QStringLiteral("%.0f"));
  axisLeft->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisRight, Qt::AlignRight);
  chart->addAxis(axisLeft, Qt::AlignLeft);
  // The horizontal axis is attached first to both series. FillTrend finds the vertical one at
  // position 1 of attachedAxes, so this order matters. Separate vertical axes keep the monthly
  // line readable beside totals that can be about twelve times as high.
  Series1->attachAxis(axisX);
  Series1->attachAxis(axisRight);
  Series2->attachAxis(axisX);
  Series2->attachAxis(axisLeft);
  Chart1 = new QChartView(chart, Splitter1);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setRubberBand(QChartView::NoRubberBand);
  Chart1->setMinimumHeight(120);
  Splitter1->addWidget(gridHost);
  Splitter1->addWidget(Chart1);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({160, 400});
  layout->addWidget(Splitter1, 1);

  // InitControls resets the combo while Initializing is set; without this test that reset could
  // already start a load or refill.
  connect(ComboTotalType, &QComboBox::currentIndexChanged, this, [this] {
    if (!Initializing) ComboTotalTypeChange();
  });
}

// Gives a sortable whole number, 201903 for March 2019. Keys order like the months but are not
// evenly spaced, 201812 being followed by 201901, so month steps go through IncMonth and not
// through arithmetic on keys.
int TFormAnalyzeForAmbrel::YearMonthKey(TDateTime date) { return YearOf(date) * 100 + MonthOf(date); }

void TFormAnalyzeForAmbrel::InitControls() {
  TFormCustomTransition::InitControls();
  QScopedValueRollback<bool> initializing(Initializing, true);
  FShopID = FStaffID = -1;
  ComboTotalType->setCurrentIndex(0);
  ComboTotalType->setMaxVisibleItems(99);
  ShowTransitionSheetOnly();
  PanelVisitType->hide();
  PanelStaff->show();
  SetTaxType(0);
  Panel1->setFixedHeight(std::max(PanelTransitionTerm->sizeHint().height(), ComboTotalType->sizeHint().height() + 8));
}

// Names the item, the month range and the scope. A chosen staff member wins over a shop, as in
// LoadTransitionData, and with neither the title says all shops; tax type 0 adds no suffix.
void TFormAnalyzeForAmbrel::UpdateTitle() {
  const int index = std::max(0, ComboTotalType->currentIndex());
  QString title = QStringLiteral("売上趨勢表[") + ComboTotalType->itemText(index) + QStringLiteral("] ") +
                  AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") + AnalyzeMonthText(TransitionEndMonth) +
                  QStringLiteral("の") +
                  (Staff ? Staff->GetFullName() : Shop ? Shop->GetCaption() : QStringLiteral("全店合計"));
  if (TaxType != 0) title += u'[' + GetTaxTypeName(TaxType, 1) + u']';
  SetTitle(title);
}

void TFormAnalyzeForAmbrel::LoadTransitionData() {
  TAnalyzeSlowLoadWait wait(1.0);
  TAnalyzeWaitCursor cursor;
  const TDateTime first = IncMonth(StartOfTheMonth(TransitionStartMonth), -kTrendBackMonths);
  const TDateTime last = TransitionEndMonth;
  FStaffID = Staff ? Staff->ID() : -1;
  // A staff member is analysed across the shops, so the shop ID stays -1 whenever one is chosen.
  FShopID = Shop && !Staff ? Shop->ID() : -1;
  // Stays false if the build throws, so the next change of item runs the full load instead of
  // summing a half-made table.
  FBuilt = false;
  GetDModuleOriginal()->BuildMonthlySlipTable(FShopID, FStaffID, first, last);
  FBuilt = true;
  FillTrend();
}

// Adds the months present in the map between two keys and rounds to a whole number. For 2019-03
// the keys run from 201804 to 201903, which is twelve months; a month without slips has no entry
// and adds nothing. FillTrend asks for the same month again six columns later as the half-year
// comparison, which the cache then answers; it must be emptied whenever FMonthFigures changes.
double TFormAnalyzeForAmbrel::TwelveMonthTotal(TDateTime month) {
  const int key = YearMonthKey(month);
  if (const auto it = FTotalCache.constFind(key); it != FTotalCache.constEnd()) return *it;
  // The sums of the months from eleven before to this one, as the work table holds them.
  const int from = YearMonthKey(IncMonth(month, -11));
  double total = 0;
  for (auto it = FMonthFigures.lowerBound(from); it != FMonthFigures.constEnd() && it.key() <= key; ++it)
    total += it.value();
  total = std::nearbyint(total);
  FTotalCache.insert(key, total);
  return total;
}

void TFormAnalyzeForAmbrel::FillTrend() {
  TAnalyzeWaitCursor cursor;
  TStringGrid* grid = GridData;
  for (int c = 0; c < grid->ColCount(); ++c)
    for (int r = 0; r < grid->RowCount(); ++r) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetRowCount(kTrendRowCount);
  for (int r = 0; r < kTrendRowCount; ++r) grid->SetCells(0, r, QString::fromUtf8(kTrendRows[r]));
  grid->SetDefaultColWidth(70);

  const int index = std::clamp(ComboTotalType->currentIndex(), 0, int(std::size(kTrendItems)) - 1);
  const QString sumField = QString::fromLatin1(kTrendItems[index].Field);
  // The monthly sums of the work table, the chosen item's only (the others are not shown).
  TQuery& query = GetDModuleOriginal()->QueryAnalyze;
  FMonthFigures.clear();
  FTotalCache.clear();
  {
    TDataSetCloser closer(query);
    query.Close();
    query.SetSQLText(QStringLiteral("SELECT W.Y, W.M, %1 AS %2 FROM \"~slip_for_monthly_total.db\" W%3 GROUP BY W.Y, W.M")
                         .arg(QString::fromLatin1(kTrendItems[index].Sum), sumField,
                              FStaffID > 0 ? QStringLiteral(" WHERE (W.StaffID = :STAFFID)") : QString()));
    if (FStaffID > 0) query.Params().ParamByName(QStringLiteral("STAFFID")).SetAsInteger(FStaffID);
    query.Open();
    TField& y = query.FieldByName(QStringLiteral("Y"));
    TField& m = query.FieldByName(QStringLiteral("M"));
    TField& value = query.FieldByName(sumField);
    // The key has the form of YearMonthKey, so the lookups by date below and in TwelveMonthTotal
    // match.
    for (; !query.Eof(); query.Next()) FMonthFigures.insert(y.AsInteger() * 100 + m.AsInteger(), value.AsFloat());
  }

  QChart* chart = Chart1->chart();
  chart->setTitle(QStringLiteral("売上趨勢 ") + ComboTotalType->itemText(index));
  Series1->clear();
  Series2->clear();
  FPointLabels.clear();
  auto* axisX = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  // Old labels have to go before new ones are added: QCategoryAxis takes a further category only
  // under a new name and with a value above the last one.
  if (axisX)
    for (const QString& label : axisX->categoriesLabels()) axisX->remove(label);

  const TDateTime firstMonth = StartOfTheMonth(TransitionStartMonth);
  const TDateTime lastMonth = StartOfTheMonth(TransitionEndMonth);
  // The first column needs the total of the month before the range for its change and ratio; later
  // columns carry it over from the one before.
  double previous = TwelveMonthTotal(IncMonth(firstMonth, -1));
  const QString whole = QStringLiteral(",0"), percent = QStringLiteral("0.0%");
  int c = 0;
  double low1 = 0, high1 = 0, low2 = 0, high2 = 0;
  int year = 0;
  for (TDateTime month = firstMonth; month <= lastMonth; month = IncMonth(month, 1)) {
    ++c;
    if (c >= grid->ColCount()) grid->SetColCount(c + 1);
    const int y = YearOf(month), m = MonthOf(month);
    const QString heading = c == 1 || y != year ? QStringLiteral("%1年%2月").arg(y).arg(m) : QStringLiteral("%1月").arg(m);
    year = y;
    grid->SetCells(c, 0, heading);
    const double v = FMonthFigures.value(YearMonthKey(month), 0.0);
    Series1->append(c, v);
    grid->SetCells(c, 1, FormatFloat(whole, v));
    const double t = TwelveMonthTotal(month);
    Series2->append(c, t);
    FPointLabels << heading;
    // Category labels must differ: a month name that repeats gets invisible marks.
    if (axisX) axisX->append(heading + QString(c, QChar(0x200B)), c);
    grid->SetCells(c, 2, FormatFloat(whole, t));
    grid->SetCells(c, 3, FormatFloat(whole, t - previous));
    // With 1,200,000 before and 1,260,000 now, row 3 shows 60,000 and this row 105.0%. A previous
    // total of zero or below gives a dash, which also avoids a division by zero.
    grid->SetCells(c, 4, previous > 0 ? FormatFloat(percent, t / previous * 100) : QStringLiteral("-"));
    grid->SetCells(c, 5, FormatFloat(whole, t / 12));
    const double halfYear = TwelveMonthTotal(IncMonth(month, -6));
    grid->SetCells(c, 6, halfYear > 0 ? FormatFloat(percent, t / halfYear * 100) : QStringLiteral("-"));
    previous = t;
    low1 = c == 1 ? v : std::min(low1, v);
    high1 = c == 1 ? v : std::max(high1, v);
    low2 = c == 1 ? t : std::min(low2, t);
    high2 = c == 1 ? t : std::max(high2, t);
  }
  // Drops columns left from a longer earlier range. If the end month lies before the start, c is 0
  // and two columns remain.
  grid->SetColCount(std::max(2, c + 1));
  // The axes span the points (a flat line gets a little room).
  const auto span = [](QAbstractAxis* axis, double low, double high) {
    if (auto* value = qobject_cast<QValueAxis*>(axis)) {
      // A line flat at 0 gets the range 0 to 1.05, one flat at 100 gets 0 to 106.05, so the axis
      // has a height to draw on.
      if (high <= low) high = low + 1;
      value->setRange(std::min(0.0, low), high * 1.05);
    }
  };
  span(Series1->attachedAxes().value(1), low1, high1);
  span(Series2->attachedAxes().value(1), low2, high2);
  if (axisX) axisX->setRange(0.5, std::max(1, c) + 0.5);
  grid->InvalidateGrid();
}

void TFormAnalyzeForAmbrel::ComboTotalTypeChange() {
  // Before the first build there is no work table to sum again: the whole load runs.
  if (!FBuilt) {
    RefreshTransition();
    return;
  }
  UpdateTitle();
  FillTrend();
}

// The heading row and the caption column are tested before the selection, so they keep their
// colours when their row is selected.
void TFormAnalyzeForAmbrel::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor back = clWhite;
  int alignment = 2;
  if (row == 0) {
    back = clSheetHeader;
    alignment = 1;
  } else if (col == 0) {
    back = clSheetNameCol;
    alignment = 0;
  } else if (row == GridData->Row()) {
    back = clSheetSelected;
  }
  DrawSheetCell(canvas, rect, GridData->Cells(col, row), back, alignment);
}

void TFormAnalyzeForAmbrel::GetPrintCellParam(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clSheetHeader;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = clSheetNameCol;
    param.HorzAlign = 0;
  } else {
    param.Color = clWhite;
    param.HorzAlign = 2;
  }
}

// Borrows the on-screen chart: it takes the size of the target rectangle, is drawn through its
// scene, then gets its old geometry back.
void TFormAnalyzeForAmbrel::DrawPrintChart(QPainter& canvas, const QRect& rect) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  QChart* chart = Chart1->chart();
  const QRectF kept = chart->geometry();
  chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(rect.size())));
  // Without this the new size could reach the plot and axes only at a later event, after the
  // drawing below.
  if (chart->layout()) chart->layout()->activate();
  Chart1->scene()->render(&canvas, QRectF(rect), chart->sceneBoundingRect());
  chart->setGeometry(kept);
  if (chart->layout()) chart->layout()->activate();
}

void TFormAnalyzeForAmbrel::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TVesmarGridPrinter p(&Sender->Printer().Printer());
  p.ResetLayout();
  p.SetOrientation(Param->Orientation);
  p.Title = Title();
  const int margin = std::abs(ScreenPixelFont(p.TitleFont).pixelSize());
  p.MarginLeft = p.MarginRight = margin;
  // The chart callback refers to the local printer p, so it must not be kept or called after this
  // method returns.
  p.AddGrid(QString(), GridData,
            [this](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
              GetPrintCellParam(grid, canvas, col, row, param);
            },
            [this, &p](TGridParam* item, QPainter& canvas, int& x, int& y) {
              // From the grid's left to its right edge, 8 below it to the content's bottom.
              DrawPrintChart(canvas, MakeRect(x, y + 8, x + item->Width, p.ContentHeight - p.MarginBottom));
            });
  p.AutoSize();
  if (Param->Preview)
    p.Preview();
  else
    p.Print();
}

void TFormAnalyzeForAmbrel::ExportCSV(const QString& fileName) {
  if (ExportGridToCsv(GridData, fileName) != 0) ShowCsvWriteError(fileName);
}

// QPointer turns null when the page is destroyed, so the next call makes a new one instead of
// returning a dangling pointer.
TFormAnalyzeForAmbrel* GetFormAnalyzeForAmbrel() {
  static QPointer<TFormAnalyzeForAmbrel> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForAmbrel>();
  return page;
}
