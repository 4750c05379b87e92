/*
 * Compares a month's results with the team target at three cumulative checkpoints, up to the 10th,
 * the 20th and the end of the term, as a radar chart and as a table. LoadData reads Target and the
 * three Actuals, which FormCreate has to have made; FillCheckpoint then writes the table and
 * DrawChart records the chart into ChartMetafile, the picture behind ImageChart. PrintCell gives
 * colours and alignment to screen and printer alike, and PaintChart draws the radar for both.
 */
#include "scores/team/VesmarGVXChartFm.h"

#include "reports/VesmarChartGeometry.h"
#include "reports/VesmarChartPicture.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDm.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns a reference so that GetFormGVXChart can store the page in it. The pointer turns null by
// itself when the page is destroyed.
QPointer<TFormGVXChart>& GVXChartPageInstance() {
  static QPointer<TFormGVXChart> page;
  return page;
}

// Indexed by grid row, with an empty entry for the header. The four lines of a checkpoint stand in
// the order FillCheckpoint writes them: target, actual, difference, daily average.
const char16_t* const kGVXChartRowTitles[] = {
    u"",
    u"10日までの目標", u"10日までの実数", u"10日までの差", u"10日までの差の1日平均",
    u"20日までの目標", u"20日までの実数", u"20日までの差", u"20日までの差の1日平均",
    u"末日までの目標", u"末日までの実数", u"末日までの差", u"末日までの差の1日平均",
};
// Indexed by grid column, so the order has to follow the column constants. The chart takes its
// axis captions from here too.
const char16_t* const kGVXChartItems[] = {
    u"", u"動員", u"技術売上", u"客単価", u"店販", u"紹介", u"カラー", u"パーマ", u"トリートメント",
};
// The grid column of each chart axis: up, up-left, left, down-left, down, down-right, right,
// up-right.
const int kGVXAxisColumns[8] = {
    TFormGVXChart::ColCustomer, TFormGVXChart::ColTechSales, TFormGVXChart::ColSalesPerCustomer,
    TFormGVXChart::ColItemSales, TFormGVXChart::ColIntroduce, TFormGVXChart::ColTreatment,
    TFormGVXChart::ColPerm, TFormGVXChart::ColColor,
};

// The figure of an item column (money in yen).
double GVXItemValue(const TGVXTarget* t, int col) {
  // Used for the target and for the actuals, so both sides of a comparison read the same field.
  // For the target, the colour, perm and treatment counts need CalcEducationCounts to have run.
  switch (col) {
    case TFormGVXChart::ColCustomer: return t->CustomerCount;
    case TFormGVXChart::ColTechSales: return t->TechSales.ToDouble();
    case TFormGVXChart::ColSalesPerCustomer: return t->SalesPerCustomer.ToDouble();
    case TFormGVXChart::ColItemSales: return t->ItemSales.ToDouble();
    case TFormGVXChart::ColIntroduce: return t->Front()->IntroduceCount;
    case TFormGVXChart::ColColor: return t->Education()->ColorCount;
    case TFormGVXChart::ColPerm: return t->Education()->PermCount;
    case TFormGVXChart::ColTreatment: return t->Education()->TreatmentCount;
    default: return 0;
  }
}

// The rate shown beside a customer count (a percentage already); -1 for the other items.
double GVXItemRate(const TGVXTarget* t, int col) {
  switch (col) {
    case TFormGVXChart::ColColor: return t->Education()->ColorRate;
    case TFormGVXChart::ColPerm: return t->Education()->PermRate;
    case TFormGVXChart::ColTreatment: return t->Education()->TreatmentRate;
    default: return -1;
  }
}

// Rounds to a whole number with thousands separators: 12345.6 is shown as "12,346".
QString GVXNumber(double value) { return FormatFloat(QStringLiteral(",0"), value); }

// 120 with a rate of 45.5 gives "120 ( 45.5% )". A negative rate means the item has none and drops
// the brackets, while a rate of 0 is still shown.
QString GVXCellText(double value, double rate) {
  QString text = GVXNumber(value);
  if (rate >= 0) text += QStringLiteral(" ( ") + FormatFloat(QStringLiteral("0.0%"), rate) + QStringLiteral(" )");
  return text;
}

}  // namespace

// Builds both tabs without reading data. Target and Actuals are still empty pointers here and are
// filled in by FormCreate.
TFormGVXChart::TFormGVXChart(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormGVXChart"));
  SetCaption(QStringLiteral("成績チャート図"));
  // The team targets are entered on 月報 (目標入力): shown again, the chart reads them.
  WatchStores({QString::fromLatin1(kStoreTeamTargets)});

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));

  SheetChart = new QWidget;
  SheetChart->setObjectName(QStringLiteral("SheetChart"));
  auto* chartLayout = new QVBoxLayout(SheetChart);
  chartLayout->setContentsMargins(2, 2, 2, 2);
  PanelChartTool = new QWidget(SheetChart);
  PanelChartTool->setObjectName(QStringLiteral("PanelChartTool"));
  auto* tool = new QHBoxLayout(PanelChartTool);
  tool->setContentsMargins(4, 2, 4, 2);
  // The two buttons share one handler, which tells them apart by their tag, 0 for fit and 1 for
  // original size.
  ButtonChartFit = MakeAnalyzeButton(PanelChartTool, "ButtonChartFit", QStringLiteral("画面にあわせる"), 0, 110);
  ButtonChartNormal = MakeAnalyzeButton(PanelChartTool, "ButtonChartNormal", QStringLiteral("原寸で表示"), 1, 110);
  CBoxFill = new QCheckBox(QStringLiteral("塗りつぶす"), PanelChartTool);
  CBoxFill->setObjectName(QStringLiteral("CBoxFill"));
  CBoxFill->setChecked(true);
  for (TXvButton* b : {ButtonChartFit, ButtonChartNormal}) {
    b->setFixedSize(b->size());
    tool->addWidget(b);
    b->OnClick = [this](QObject* sender) { ButtonChartFitClick(sender); };
  }
  tool->addSpacing(16);
  tool->addWidget(CBoxFill);
  tool->addStretch();
  chartLayout->addWidget(PanelChartTool);
  ScrollBox1 = new QScrollArea(SheetChart);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // The image keeps a pointer to ChartMetafile, so DrawChart replaces the picture's content in
  // place. The scroll area takes ownership of the widget in setWidget.
  ImageChart = new TChartImage(nullptr, &ChartMetafile);
  ScrollBox1->setWidget(ImageChart);
  ScrollBox1->setWidgetResizable(true);
  chartLayout->addWidget(ScrollBox1, 1);
  connect(CBoxFill, &QCheckBox::clicked, this, [this] { CBoxFillClick(); });

  SheetData = new QWidget;
  SheetData->setObjectName(QStringLiteral("SheetData"));
  auto* dataLayout = new QVBoxLayout(SheetData);
  dataLayout->setContentsMargins(2, 2, 2, 2);
  GridData = MakeAnalyzeGrid(SheetData, "GridData", false);
  GridData->SetColCount(ColCount);
  GridData->SetRowCount(RowCount);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->SetDefaultColWidth(80);
  GridData->setFixedHeight((GridData->DefaultRowHeight() + 1) * (RowCount + 1));
  dataLayout->addWidget(GridData);
  dataLayout->addStretch();
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };

  PageMain->addTab(SheetChart, QStringLiteral("　チャート図　"));
  PageMain->addTab(SheetData, QStringLiteral("　データ　"));
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  // Stands above the tabs, so the note on a missing target is seen on the chart as well as on the
  // table.
  LabelTargetHint = MakeBasisLine(ClientArea);
  LabelTargetHint->setObjectName(QStringLiteral("LabelTargetHint"));
  client->addWidget(LabelTargetHint);
  client->addWidget(PageMain, 1);
}

TFormGVXChart::~TFormGVXChart() = default;

// The sheets are made before the base's FormCreate, so that an override of this class called from
// there finds them in place.
void TFormGVXChart::FormCreate() {
  Target = std::make_unique<TGVXTarget>();
  for (auto& actual : Actuals) actual = std::make_unique<TGVXTarget>();
  ChartMetafile.setBoundingRect(QRect(0, 0, kChartPictureWidth, kChartPictureHeight));
  TFormCustomTermAnalyze::FormCreate();
  // Goes with the resizable scroll area set in the constructor; ButtonChartFitClick changes the
  // two together.
  ImageChart->SetFit(true);
  PrintOrientation = 0;
}

void TFormGVXChart::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // The base writes no file of its own: the page offers no export. Its figures are the stored
  // amounts without tax whatever the display, so it has no tax display either.
  ButtonExport->hide();
  SetTaxType(0);
  SetTermMode(1);
}

// While the page is being set up no load is started, as the term and the controls may not be ready
// yet.
void TFormGVXChart::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  if (!Initializing) RunLoadData();
}

// The caption is put before whatever title the base has just set, so the base has to run first.
// PrintReport prints this combined title.
void TFormGVXChart::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(Caption() + u' ' + Title());
}

// Clears the table before each load. FillCheckpoint skips the average row of a checkpoint without
// days, which would otherwise keep figures of an earlier load. The columns from ColColor to
// ColTreatment are wider because they also show a rate.
void TFormGVXChart::PrepareDataGrid() {
  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  g->SetColCount(ColCount);
  g->SetRowCount(RowCount);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetDefaultColWidth(80);
  g->SetColWidths(0, 140);
  for (int c = ColColor; c <= ColTreatment; ++c) g->SetColWidths(c, 120);
  for (int c = 1; c < ColCount; ++c) g->SetCells(c, 0, QString::fromUtf16(kGVXChartItems[c]));
  for (int r = 1; r < RowCount; ++r) g->SetCells(0, r, QString::fromUtf16(kGVXChartRowTitles[r]));
}

void TFormGVXChart::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  PrepareDataGrid();
  // The month comes from the start of the term, and the 10th and 20th below are placed in that
  // same month.
  const int year = YearOf(StartDate), month = MonthOf(StartDate);
  const bool entered = GetDModuleGVX()->LoadTarget(year, month, StartShopID, Target.get());
  // Has to follow the load and precede FillCheckpoint and DrawChart, which read the counts it
  // derives.
  Target->CalcEducationCounts();
  SetBasisLine(LabelTargetHint,
               entered ? QString()
                       : QStringLiteral("%1年%2月のチームの目標が入力されていないため、目標の線は0です。目標は「集計と分析」の"
                                        "「四班集計」（月報）の「目標入力」で入力します。")
                             .arg(year)
                             .arg(month));
  // All three spans begin at StartDate, so the figures are cumulative: the second contains the
  // first. Each of the first two ends with the close of its day, so that day counts in full.
  const TDateTime ends[3] = {EndOfTheDay(EncodeDate(year, month, 10)), EndOfTheDay(EncodeDate(year, month, 20)), EndDate};
  // The month's target is spread in thirds whatever the length of the month: 300 customers give
  // 100, 200 and 300.
  const double shares[3] = {1.0 / 3, 2.0 / 3, 1.0};
  for (int k = 0; k < 3; ++k) {
    FSlipDays[size_t(k)] = GetDModuleGVX()->LoadActual(StartShopID, EndShopID, StartDate, ends[k], Actuals[size_t(k)].get());
    FillCheckpoint(k, shares[k]);
  }
  GridData->InvalidateGrid();
  DrawChart();
}

// Fills the four rows of one checkpoint. With a monthly target of 300, a share of 1/3 and 82
// customers in 9 days, the rows show 100, 82, -18 and -2.
void TFormGVXChart::FillCheckpoint(int checkpoint, double share) {
  TStringGrid* g = GridData;
  const TGVXTarget* actual = Actuals[size_t(checkpoint)].get();
  const int days = FSlipDays[size_t(checkpoint)];
  const int top = RowTarget10 + 4 * checkpoint;
  for (int c = 1; c < ColCount; ++c) {
    // 客単価 is a mean: its target is the month's at every checkpoint.
    const double factor = c == ColSalesPerCustomer ? 1.0 : share;
    const double target = GVXItemValue(Target.get(), c) * factor;
    const double result = GVXItemValue(actual, c);
    // The target's rate is shown as it is and not multiplied by the share. It also decides whether
    // the actual gets a rate: a negative one here leaves the brackets off both cells.
    const double rate = GVXItemRate(Target.get(), c);
    g->SetCells(c, top, GVXCellText(target, rate));
    g->SetCells(c, top + 1, GVXCellText(result, rate < 0 ? -1 : GVXItemRate(actual, c)));
    g->SetCells(c, top + 2, GVXNumber(result - target));
    // Guards the division; with no days the cell stays blank. A difference between two means is
    // not spread over days, so 客単価 shows a dash instead.
    if (days > 0)
      g->SetCells(c, top + 3, c == ColSalesPerCustomer ? QStringLiteral("-") : GVXNumber((result - target) / days));
  }
}

// ---- the chart ---------------------------------------------------------------------------------

std::array<int, 8> TFormGVXChart::ChartRadii(int checkpoint) const {
  // The radii follow the axis order of kGVXAxisColumns, the same order in which PaintChart lists
  // the captions. An unknown checkpoint gives eight zeros.
  std::array<int, 8> radii{};
  if (checkpoint < 0 || checkpoint > 2) return radii;
  // Every checkpoint against the whole month's target.
  for (int axis = 0; axis < 8; ++axis) {
    const int col = kGVXAxisColumns[axis];
    radii[size_t(axis)] = ChartPointRadius(GVXItemValue(Actuals[size_t(checkpoint)].get(), col),
                                           GVXItemValue(Target.get(), col));
  }
  return radii;
}

// Draws from the loaded sheets and the state of CBoxFill, so it can be repeated on another device
// without a new load. The checkpoints are handed over from the month's end back to the 10th.
void TFormGVXChart::PaintChart(QPainter& canvas) {
  QStringList captions;
  for (int col : kGVXAxisColumns) captions << QString::fromUtf16(kGVXChartItems[col]);
  DrawChartRadar(canvas, {ChartRadii(2), ChartRadii(1), ChartRadii(0)}, captions, CBoxFill->isChecked());
}

void TFormGVXChart::DrawChart() {
  ChartMetafile = QPicture();
  {
    // The inner scope ends the painter, and with it the recording, before the picture is used
    // again.
    QPainter canvas(&ChartMetafile);
    PaintChart(canvas);
  }
  // Recording gives the picture bounds of its own, so the full chart size is set again afterwards.
  ChartMetafile.setBoundingRect(QRect(0, 0, kChartPictureWidth, kChartPictureHeight));
  ImageChart->update();
}

// The data are not read again; the picture is recorded anew with the other fill setting.
void TFormGVXChart::CBoxFillClick() { DrawChart(); }

void TFormGVXChart::ButtonChartFitClick(QObject* Sender) {
  const auto* button = qobject_cast<TXvButton*>(Sender);
  // A call without a button counts as fit. In original size the scroll area no longer resizes the
  // image and offers scroll bars instead.
  const bool fit = !button || button->Tag == 0;
  ScrollBox1->setWidgetResizable(fit);
  ImageChart->SetFit(fit);
}

// ---- the grid ----------------------------------------------------------------------------------

void TFormGVXChart::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  // The look comes from PrintCell, so a change there shows on screen and on paper.
  TCellParam param;
  param.Text = GridData->Cells(col, row);
  PrintCell(col, row, param);
  PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), param.Color, param.HorzAlign);
}

// The header is settled first. A target row is green across its title and its figures, while the
// other rows tell title and figures apart by colour.
void TFormGVXChart::PrintCell(int col, int row, TCellParam& param) const {
  if (row == 0) {
    param.Color = clGridHeaderLight;
    param.HorzAlign = 1;
    return;
  }
  if (IsTargetRow(row))
    param.Color = clGridFixedGreen;
  else
    param.Color = col == 0 ? clGridRowLabel : clWhite;
  param.HorzAlign = col == 0 ? 0 : 2;
}

// ---- printing ----------------------------------------------------------------------------------

void TFormGVXChart::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.ResetLayout();
  // Without a parameter object the page's own orientation is used, and the report goes to the
  // printer instead of the preview.
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  // Left empty because OnDrawPage draws the title itself, at the top of the page above the chart.
  printer.Title = QString();
  printer.OnDrawCell = [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
    canvas.setPen(Qt::black);
    PrintCell(col, row, param);
    // A space keeps left-aligned and right-aligned texts off the cell borders.
    if (param.HorzAlign == 0) param.Text = u' ' + param.Text;
    if (param.HorzAlign == 2) param.Text += u' ';
  };
  printer.SetGrid(GridData);
  // The grid below the top three quarters of the page; a page too short for it is made taller.
  if (printer.ContentHeight / 4 < printer.GridHeight) printer.SetContentHeight(4 * printer.GridHeight);
  // With a content height of 1000 and a grid of 300, a quarter is 250 and too small, so the height
  // becomes 1200 and the band 900, which leaves exactly 300 for the grid.
  const int band = printer.ContentHeight / 4 * 3;
  const int titleHeight = printer.TitleHeight;
  // The title area counts towards the band, so it is taken off the margin to let the grid start
  // where the band ends.
  printer.MarginTop = band - titleHeight;
  const QString title = Title();
  printer.OnDrawPage = [this, band, title](TVesmarPrinter* p, QPainter& canvas) {
    const double sx = static_cast<double>(p->ContentWidth) / kChartPictureWidth;
    const double sy = static_cast<double>(band) / kChartPictureHeight;
    // The smaller factor keeps the proportions and fits the chart into both the width and the
    // band; the rest is split evenly on both sides.
    const double scale = sx <= sy ? sx : sy;
    const int w = static_cast<int>(kChartPictureWidth * scale), h = static_cast<int>(kChartPictureHeight * scale);
    if (w > 0 && h > 0) {
      canvas.save();
      canvas.translate((p->ContentWidth - w) / 2, (band - h) / 2);
      canvas.scale(scale, scale);
      // Drawn again rather than the recorded picture replayed, which the printer would size
      // once more for its resolution.
      PaintChart(canvas);
      // Ends the chart's scaling, so that the title below is placed in page units.
      canvas.restore();
    }
    canvas.setFont(ScreenPixelFont(p->TitleFont));
    canvas.setPen(Qt::black);
    canvas.drawText(QRect(16, 8, p->ContentWidth - 16, p->TitleHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    title);
  };
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

// Makes the page on the first call and again after it has been destroyed; otherwise the existing
// one is returned.
TFormGVXChart* GetFormGVXChart() {
  QPointer<TFormGVXChart>& page = GVXChartPageInstance();
  if (!page) page = CreateChildPage<TFormGVXChart>();
  return page;
}
