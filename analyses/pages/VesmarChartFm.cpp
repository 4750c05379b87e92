/*
 * Compares the achieved figures of a shop, a staff member or all shops with the monthly targets at
 * day 10, day 20 and month end. LoadData reads the targets, builds one grid column per selected
 * item, and lets LoadCheckpoint fill the rows of the three spans. The radar chart is then drawn
 * from the texts in the grid, so the grid has to be complete before RenderChart runs. TChartImage
 * shows the recorded picture, while printing draws the chart afresh. ActualScore is reused for
 * each span, so the results of a span last only in the grid.
 */
#include "analyses/pages/VesmarChartFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/VesmarChartGeometry.h"
#include "analyses/pages/VesmarChartScoreItemSelectDlg.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Built on first use, so another module can set the function at any time during start-up. Until
// then it is empty, which HasChartMonthlyDataListPage reports as false.
TChartMonthlyDataListPage& ChartMonthlyDataListPage() {
  static TChartMonthlyDataListPage show;
  return show;
}

// Kept apart from GetFormChart, so that code which only wants to know whether the page exists does
// not create it.
QPointer<TFormChart>& ChartPageInstance() {
  static QPointer<TFormChart> page;
  return page;
}

// The polygons of the checkpoints, drawn month end first.
const TColor kChartColorEnd = 0xFFC78E;
const TColor kChartColor20 = 0xBBFDC7;
const TColor kChartColor10 = 0xC9FEFE;
const TColor kChartRingColor = 0x808080;
// A TColor has red in its lowest byte and blue in its highest, the reverse of the usual RGB
// notation.
const TColor kChartNegative = 0x0000FF;  // red
const TColor kChartPositive = 0xFF0000;  // blue

// Indexed by grid row. After the blank header come four rows for each checkpoint: target, actual,
// difference and difference per day. LoadCheckpoint counts on this step of 4, so labels and row
// constants have to change together.
const char16_t* const kChartRowLabels[] = {
    u"",
    u"10日までの目標", u"10日までの実数", u"10日までの差", u"10日までの差の1日平均",
    u"20日までの目標", u"20日までの実数", u"20日までの差", u"20日までの差の1日平均",
    u"末日までの目標", u"末日までの実数", u"末日までの差", u"末日までの差の1日平均",
};

// Marks column 0 of a target row (its object).
void* ChartTargetRowMarker() { return reinterpret_cast<void*>(static_cast<intptr_t>(1)); }

// A score's value of the caption as a number (0 when the sheet has no such item).
double ChartValueOf(const TVesmarScore* score, const QString& caption) {
  // Looks up by caption rather than by pointer, since the target sheet and the actual sheet each
  // have items of their own.
  const TVesmarGeneralItem* item = score->Items()->FindByCaption(caption);
  return item ? item->GetAsFloat() : 0;
}

}  // namespace

void SetChartMonthlyDataListPage(TChartMonthlyDataListPage show) {
  ChartMonthlyDataListPage() = std::move(show);
  // A page that is already open is refreshed, so its button follows the new state at once.
  if (TFormChart* page = ChartPageInstance()) page->RefreshPage();
}

bool HasChartMonthlyDataListPage() { return static_cast<bool>(ChartMonthlyDataListPage()); }

// ---- the picture on the sheet ------------------------------------------------------------------

TChartImage::TChartImage(QWidget* parent, const QPicture* picture) : QWidget(parent), FPicture(picture) {
  setObjectName(QStringLiteral("ImageChart"));
  setAutoFillBackground(false);
}

void TChartImage::SetFit(bool fit) {
  FFit = fit;
  // At original size the widget is the picture plus 8 pixels on each side, matching the offset in
  // PictureRect. In fit mode the scroll area sets the size instead.
  if (!fit) resize(kChartPictureWidth + 16, kChartPictureHeight + 16);
  update();
}

QRect TChartImage::PictureRect() const {
  if (!FFit) return {8, 8, kChartPictureWidth, kChartPictureHeight};
  // The smaller ratio wins, so the whole picture fits without distortion. A widget twice as wide
  // as the picture but equally high gives scale 1, with the spare width split left and right.
  const double scale = std::min(static_cast<double>(width()) / kChartPictureWidth,
                                static_cast<double>(height()) / kChartPictureHeight);
  const int w = static_cast<int>(kChartPictureWidth * scale), h = static_cast<int>(kChartPictureHeight * scale);
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

void TChartImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const QRect area = PictureRect();
  // Leaves before the scaling when the widget is too small to hold even one pixel of the picture.
  if (area.width() <= 0 || area.height() <= 0) return;
  p.translate(area.topLeft());
  p.scale(static_cast<double>(area.width()) / kChartPictureWidth,
          static_cast<double>(area.height()) / kChartPictureHeight);
  // Reads the picture through the pointer given at construction, so a new recording by RenderChart
  // needs just an update(). The picture must outlive this widget.
  p.drawPicture(0, 0, *FPicture);
}

// ---- the page ----------------------------------------------------------------------------------

TFormChart::TFormChart(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormChart"));
  SetCaption(QStringLiteral("成績チャート図"));
  // The targets are entered on 目標入力: shown again, the chart reads what was entered.
  WatchStores({QString::fromLatin1(kStoreTargets)});
  ButtonSelectFields = MakeAnalyzeToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目選択"),
                                             QStringLiteral("表示する項目を選択します"), 1);
  ButtonMonthlyDataList = MakeAnalyzeToolButton(ToolBar, "ButtonMonthlyDataList", QStringLiteral("目標入力"),
                                                QStringLiteral("店舗とスタッフの目標データ一覧を表示します"), 2);
  ButtonSelectFields->OnClick = [this](QObject*) { ButtonSelectFieldsClick(); };
  ButtonMonthlyDataList->OnClick = [this](QObject*) { ButtonMonthlyDataListClick(); };

  PanelStaff = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelStaff", "LabelStaff", QStringLiteral("スタッフ"),
                                   "ComboStaff", 160, LabelStaff, ComboStaff);
  ComboStaff->setMaxVisibleItems(32);
  // Places the staff selector second in the option band, whose layout the base class has already
  // made.
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(1, PanelStaff);
  // The signal activated comes from a choice by the user, not from setCurrentIndex, so filling the
  // combo does not start a load.
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });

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
  ScrollBoxChart = new QScrollArea(SheetChart);
  ScrollBoxChart->setObjectName(QStringLiteral("ScrollBoxChart"));
  // Made without a parent because setWidget hands it to the scroll area, which then owns it.
  // ChartMetafile is a member of the page, and the widget keeps its address.
  ImageChart = new TChartImage(nullptr, &ChartMetafile);
  ScrollBoxChart->setWidget(ImageChart);
  ScrollBoxChart->setWidgetResizable(true);
  chartLayout->addWidget(ScrollBoxChart, 1);
  connect(CBoxFill, &QCheckBox::clicked, this, [this] { CBoxFillClick(); });

  SheetData = new QWidget;
  SheetData->setObjectName(QStringLiteral("SheetData"));
  auto* dataLayout = new QVBoxLayout(SheetData);
  dataLayout->setContentsMargins(2, 2, 2, 2);
  GridData = MakeAnalyzeGrid(SheetData, "GridData", false);
  GridData->SetRowCount(RowCount);
  GridData->SetColCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  // Holds all the rows with one grid line each and one row to spare: a row height of 20 gives 21
  // pixels for each of RowCount + 1 rows.
  GridData->setFixedHeight((GridData->DefaultRowHeight() + 1) * (RowCount + 1));
  dataLayout->addWidget(GridData);
  dataLayout->addStretch();
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };

  PageMain->addTab(SheetChart, QStringLiteral("　チャート図　"));
  PageMain->addTab(SheetData, QStringLiteral("　データ　"));
  PageMain->setCurrentWidget(SheetData);
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PageMain, 1);
}

TFormChart::~TFormChart() = default;

void TFormChart::FormCreate() {
  // The three scores exist before the base class step runs, so a load started from there would
  // find them. They start as shop sheets; LoadData changes the owner type of the target and actual
  // sheets when a staff member is chosen.
  TargetScore = TVesmarScore::NewForOwner(sotShop);
  ActualScore = TVesmarScore::NewForOwner(sotShop);
  FRates = TVesmarScore::NewForOwner(sotShop);
  ChartMetafile.setBoundingRect(QRect(0, 0, kChartPictureWidth, kChartPictureHeight));
  TFormCustomTermAnalyze::FormCreate();
  ImageChart->SetFit(true);
  PrintOrientation = 0;
}

// The base controls are set up first, and the settings of this page are then laid over them.
void TFormChart::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  ButtonExport->hide();
  SetTaxType(0);
  SetTermMode(1);
  UpdateMonthlyDataListButton();
}

void TFormChart::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  UpdateMonthlyDataListButton();
}

void TFormChart::UpdateMonthlyDataListButton() {
  ApplyHookState(ButtonMonthlyDataList, HasChartMonthlyDataListPage(),
                 QStringLiteral("店舗とスタッフの目標データ一覧を表示します"), QStringLiteral("目標データ一覧の画面"));
}

void TFormChart::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // The staff list has to be renewed before the load, since LoadData asks the combo for the chosen
  // staff member. During initialisation the load is left out.
  FillStaffCombo();
  if (!Initializing) RunLoadData();
}

// Entry 0 has no staff pointer and stands for the whole shop, or for all shops when none is
// chosen. The other entries hold plain pointers into the staff list, which the combo does not own.
// Without a list, entry 0 stays alone.
void TFormChart::FillStaffCombo() {
  const QSignalBlocker block(ComboStaff);
  ComboStaff->clear();
  ComboStaff->addItem(Shop ? QStringLiteral("店全体") : QStringLiteral("全体"), QVariant());
  const TStaffList* staff = Shop ? Shop->StaffList() : AllStaffList;
  if (staff)
    for (TStaff* s : *staff) ComboStaff->addItem(s->GetCaption(), QVariant::fromValue(static_cast<void*>(s)));
  ComboStaff->setCurrentIndex(0);
}

TStaff* TFormChart::SelectedStaff() const {
  // Covers entry 0 as well as -1, the index of an empty combo; both mean that no staff member is
  // chosen.
  if (ComboStaff->currentIndex() <= 0) return nullptr;
  return static_cast<TStaff*>(ComboStaff->currentData().value<void*>());
}

void TFormChart::ComboStaffChange() { RunLoadData(); }

void TFormChart::UpdateTitle() {
  const TStaff* staff = ComboStaff ? SelectedStaff() : nullptr;
  // The most specific owner names the title: the staff member, else the shop, else the total of
  // all shops. LoadData picks its owner in the same order.
  const QString owner = staff ? staff->GetCaption() : (Shop ? Shop->GetCaption() : QStringLiteral("全店合計"));
  // The achieved figures count a claim slip when it carries sales, where the day lists and
  // the totals leave every claim out of their customers: the title says so.
  SetTitle(Caption() + QStringLiteral("  ") + AnalyzeMonthText(StartDate) + u' ' + owner +
           QStringLiteral("（売上のあるクレーム含む）"));
}

bool TFormChart::IsDifferenceRow(int row) {
  return row == RowDiff10 || row == RowDaily10 || row == RowDiff20 || row == RowDaily20 || row == RowDiffEnd ||
         row == RowDailyEnd;
}

// Null for the label column, for a column outside the grid and for a selected ID without an item.
// The item belongs to TargetScore and is valid until the target sheet is read again.
const TVesmarGeneralItem* TFormChart::ColumnItem(int col) const {
  if (col < 1 || col >= GridData->ColCount()) return nullptr;
  return static_cast<const TVesmarGeneralItem*>(GridData->Objects(col, 0));
}

// The order of the steps matters: the grid is cleared while the old target items still exist, the
// new targets are read, the columns are built on their items, and the three checkpoints use those
// columns. The chart comes last because it reads the finished cells.
void TFormChart::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  // The owner: the chosen staff member, else the analysed shop.
  TStaff* staff = SelectedStaff();
  const uint8_t ownerType = staff ? sotStaff : sotShop;
  TargetScore->OwnerType = ownerType;
  ActualScore->OwnerType = ownerType;
  TStringList ids;
  ids.SetCommaText(Environment ? Environment->Chart.SelectedScores : QString());
  SelectedIDs.clear();
  for (int i = 0; i < ids.Count(); ++i) SelectedIDs << ids[i].trimmed();
  const int year = YearOf(StartDate), month = MonthOf(StartDate);
  // The header cells carry items of the target sheet, which the read below makes anew.
  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  if (staff || Shop) {
    GetDModuleMonthly()->LoadTarget(staff ? staff->ID() : Shop->ID(), year, month, TargetScore.get());
  } else {
    // With all shops together there is no single owner to read a target for, so the sheet is set
    // up afresh and marked sisNone, which makes the target rows show "-".
    TargetScore->InitItems();
    TargetScore->Status = sisNone;
  }

  // The grid: row labels, one column per selected ID carrying the target sheet's item.
  g->SetColCount(1 + SelectedIDs.size());
  g->SetRowCount(RowCount);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(0, 140);
  for (int r = 0; r < RowCount; ++r) g->SetCells(0, r, QString::fromUtf16(kChartRowLabels[r]));
  for (int r : {int(RowTarget10), int(RowTarget20), int(RowTargetEnd)}) g->SetObjects(0, r, ChartTargetRowMarker());
  for (int i = 0; i < SelectedIDs.size(); ++i) {
    const int c = i + 1;
    g->SetColWidths(c, 80);
    bool ok = false;
    const int id = SelectedIDs[i].toInt(&ok);
    // An ID that is no number or is not on the target sheet leaves a null item. Its column stays
    // in place but blank, and LoadCheckpoint passes over it for the same reason.
    TVesmarGeneralItem* item = ok ? TargetScore->Items()->FindByID(id) : nullptr;
    g->SetObjects(c, 0, item);
    if (!item) continue;
    g->SetCells(c, 0, item->GetCaption());
    const double target = item->GetAsFloat();
    const int targetRows[] = {RowTarget10, RowTarget20, RowTargetEnd};
    // k follows the order of the checkpoints, so ChartTargetFactor gives the same share of the
    // target here as in the difference computed by LoadCheckpoint.
    for (int k = 0; k < 3; ++k)
      g->SetCells(c, targetRows[k],
                  TargetScore->Status == sisNone
                      ? QStringLiteral("-")
                      : FormatFloat(item->DisplayFormat, target * ChartTargetFactor(k, item->IsAverage)));
  }

  // Day 10 must come first because it reads the return rates that the two later calls reuse. The
  // spans are cumulative, as each begins at StartDate: day 20 includes the first ten days.
  LoadCheckpoint(ccDay10, EndOfTheDay(EncodeDate(year, month, 10)));
  LoadCheckpoint(ccDay20, EndOfTheDay(EncodeDate(year, month, 20)));
  LoadCheckpoint(ccMonthEnd, EndDate);
  g->InvalidateGrid();
  RenderChart();
}

void TFormChart::LoadCheckpoint(int checkpoint, TDateTime end) {
  TStaff* staff = SelectedStaff();
  // The three spans end in one month, whose return rates are read once, with the first.
  const bool rates = checkpoint == ccDay10;
  if (staff)
    GetDModuleAnalyze()->LoadStaffScoreValues(staff->ID(), ActualScore.get(), StartDate, end, rates);
  else
    GetDModuleAnalyze()->LoadShopScoreValues(StartShopID, EndShopID, StartDate, end, ActualScore.get(), rates);
  // FRates keeps the result of the first span, because the next load writes into ActualScore
  // again; the later spans get their return rates back from it.
  if (rates)
    FRates->Assign(ActualScore.get());
  else
    TDModuleAnalyze::CopyScoreReturnRates(FRates.get(), ActualScore.get());
  // The ratios have to be worked out before the loop, which looks them up by caption like any
  // other item.
  DeriveActualItems();
  // Moves four rows down per checkpoint: for month end the offset is 8, from the label 10日までの実数 to
  // 末日までの実数.
  const int actualRow = RowActual10 + 4 * checkpoint;
  const int days = ActualScore->DayCount;
  for (int c = 1; c < GridData->ColCount(); ++c) {
    const TVesmarGeneralItem* item = ColumnItem(c);
    if (!item) continue;
    const QString caption = item->GetCaption();
    const double achieved = ChartValueOf(ActualScore.get(), caption);
    GridData->SetCells(c, actualRow, FormatFloat(item->DisplayFormat, achieved));
    const double target = item->GetAsFloat();
    // Without a target above 0 there is nothing to compare with, so the two difference rows stay
    // blank while the actual figure is shown.
    if (target > 0) {
      // For a target of 600, a factor of 0.5 and 280 achieved, the difference is 280 - 300 = -20;
      // over 10 days that makes -2 a day. A DayCount of 0 leaves the daily row blank and avoids
      // the division.
      const double difference = achieved - target * ChartTargetFactor(checkpoint, item->IsAverage);
      GridData->SetCells(c, actualRow + 1, FormatFloat(item->DisplayFormat, difference));
      if (days > 0) GridData->SetCells(c, actualRow + 2, FormatFloat(item->DisplayFormat, difference / days));
    }
  }
}

// Averages and ratios are recomputed from the sums of the loaded span, so they fit that span. The
// items are found by caption, so these texts must match the captions of the score sheet exactly.
void TFormChart::DeriveActualItems() {
  TVesmarScore* s = ActualScore.get();
  TVesmarGeneralItemList* items = s->Items();
  // The quotient into the item when both operands exist and the divisor (as an integer) is above 0.
  auto quotient = [&](const char16_t* result, const char16_t* dividend, const char16_t* divisor, bool money) {
    TVesmarGeneralItem* r = items->FindByCaption(QString::fromUtf16(result));
    const TVesmarGeneralItem* a = items->FindByCaption(QString::fromUtf16(dividend));
    const TVesmarGeneralItem* b = items->FindByCaption(QString::fromUtf16(divisor));
    // The cast cuts off decimals, so a divisor of 0.9 counts as 0. When the test fails the result
    // item keeps the value it was loaded with.
    if (!r || !a || !b || static_cast<int64_t>(b->GetAsFloat()) <= 0) return;
    const double value = a->GetAsFloat() / b->GetAsFloat();
    // Amounts are stored through Currency, shares as plain numbers: 30 カラー客数 out of 120 客数 gives
    // 0.25.
    if (money)
      r->SetAsCurrency(Currency(value));
    else
      r->SetAsFloat(value);
  };
  quotient(u"客単価", u"技術売上", u"客数", true);
  quotient(u"総客単価", u"総売上", u"総客数", true);
  quotient(u"パーヘッド", u"技術売上", u"スタッフ数", true);
  quotient(u"カラー比率", u"カラー客数", u"客数", false);
  quotient(u"パーマ比率", u"パーマ客数", u"客数", false);
  quotient(u"トリートメント比率", u"トリートメント客数", u"客数", false);
}

// ---- the chart ---------------------------------------------------------------------------------

std::array<int, 8> TFormChart::ChartRadii(int actualRow) const {
  // Starts with zeros, so an axis without a selected item gets radius 0.
  std::array<int, 8> radii{};
  for (int axis = 0; axis < kChartAxisCount; ++axis) {
    const int c = axis + 1;
    if (c >= GridData->ColCount()) continue;
    // Each checkpoint is measured against the month-end target, not its own, so the three polygons
    // share one scale and show the progress through the month. Both values are read back from the
    // formatted cells, so the chart uses them as rounded for display.
    radii[axis] = ChartPointRadius(StrToFloatLoose(GridData->Cells(c, actualRow)),
                                   StrToFloatLoose(GridData->Cells(c, RowTargetEnd)));
  }
  return radii;
}

void TFormChart::RenderChart() {
  // Starts from an empty picture. The painter lives in its own block because its end closes the
  // recording, which must happen before the picture is used.
  ChartMetafile = QPicture();
  {
    QPainter canvas(&ChartMetafile);
    DrawChart(canvas);
  }
  // Sets the full picture size as the bounds, in place of the extent of what happened to be drawn.
  ChartMetafile.setBoundingRect(QRect(0, 0, kChartPictureWidth, kChartPictureHeight));
  ImageChart->update();
}

// Works in the fixed coordinates of the picture and leaves scaling to the caller, so the same code
// serves screen and printer. The radii must come as month end, day 20, day 10, to match the
// colours. Month end is painted first because its polygon is usually the largest and would cover
// the others.
void DrawChartRadar(QPainter& canvas, const std::array<std::array<int, kChartAxisCount>, 3>& radii,
                    const QStringList& captions, bool fill) {
  const QPoint centre = ChartCentre();
  // d is the offset in both x and y of the ends of the diagonal axes, the counterpart of r on the
  // straight ones.
  const int r = kChartRadius, d = ChartDiagonal(kChartRadius);
  canvas.fillRect(QRect(0, 0, kChartPictureWidth, kChartPictureHeight), Qt::white);
  const TColor colors[] = {kChartColorEnd, kChartColor20, kChartColor10};

  auto drawPolygons = [&] {
    for (int k = 0; k < 3; ++k) {
      const QPolygon octagon = ChartOctagon(radii[size_t(k)], centre);
      if (fill) {
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setBrush(ToQColor(colors[k]));
      } else {
        canvas.setPen(QPen(ToQColor(colors[k]), 3));
        canvas.setBrush(Qt::NoBrush);
      }
      canvas.drawPolygon(octagon);
    }
  };
  auto drawAxesAndRings = [&] {
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.drawLine(centre.x() - r, centre.y(), centre.x() + r, centre.y());
    canvas.drawLine(centre.x(), centre.y() - r, centre.x(), centre.y() + r);
    canvas.drawLine(centre.x() - d, centre.y() - d, centre.x() + d, centre.y() + d);
    canvas.drawLine(centre.x() - d, centre.y() + d, centre.x() + d, centre.y() - d);
    canvas.setPen(QPen(ToQColor(kChartRingColor), 1));
    for (int ring = 1; ring <= 4; ++ring) {
      std::array<int, kChartAxisCount> rings;
      // Multiplying before dividing puts the fourth ring exactly on the full radius; with a radius
      // of 200 the rings would lie at 50, 100, 150 and 200.
      rings.fill(kChartRadius * ring / 4);
      canvas.drawPolyline(ChartOctagon(rings, centre));
    }
  };
  // Filled polygons would hide the lines, so they go underneath. Plain outlines hide little and
  // are drawn on top, where their colours stay visible.
  if (fill) {
    drawPolygons();
    drawAxesAndRings();
  } else {
    drawAxesAndRings();
    drawPolygons();
  }

  // The axis labels outside the outer ring.
  // 12 points at the screen's resolution, in pixels: the picture and the print agree.
  QFont labels;
  labels.setPointSize(12);
  canvas.setFont(ScreenPixelFont(labels));
  canvas.setPen(Qt::black);
  canvas.setBrush(Qt::NoBrush);
  const QFontMetrics metrics(canvas.font());
  for (int axis = 0; axis < kChartAxisCount && axis < captions.size(); ++axis) {
    const QString text = captions[axis];
    // Adds 12 pixels to each dimension, which leaves 6 around the centred text, so a label does
    // not touch the ring.
    const int w = metrics.horizontalAdvance(text) + 12, h = metrics.height() + 12;
    QRect box(0, 0, w, h);
    // The axes run anticlockwise from the top: 2 is left, 4 bottom, 6 right, and the odd numbers
    // are the diagonals. Each box is anchored at the corner or edge that faces the centre, so long
    // captions grow outwards.
    switch (axis) {
      case 0: box.moveBottomLeft(QPoint(centre.x() - w / 2, centre.y() - r)); break;
      case 1: box.moveBottomRight(QPoint(centre.x() - d, centre.y() - d)); break;
      case 2: box.moveTopRight(QPoint(centre.x() - r, centre.y() - h / 2)); break;
      case 3: box.moveTopRight(QPoint(centre.x() - d, centre.y() + d)); break;
      case 4: box.moveTopLeft(QPoint(centre.x() - w / 2, centre.y() + r)); break;
      case 5: box.moveTopLeft(QPoint(centre.x() + d, centre.y() + d)); break;
      case 6: box.moveTopLeft(QPoint(centre.x() + r, centre.y() - h / 2)); break;
      default: box.moveBottomLeft(QPoint(centre.x() + d, centre.y() - d)); break;
    }
    canvas.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
  }

  // The legend at the top left.
  const int side = metrics.height() + 4;
  const struct {
    const char16_t* Text;
    TColor Color;
  } legend[] = {{u"末日までの集計", kChartColorEnd}, {u"20日までの集計", kChartColor20}, {u"10日までの集計", kChartColor10}};
  int y = 64;
  for (const auto& entry : legend) {
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(ToQColor(entry.Color));
    canvas.drawRect(QRect(64, y, side, side));
    canvas.setBrush(Qt::NoBrush);
    // The text may run as far as the vertical axis.
    canvas.drawText(QRect(64 + side + 8, y, centre.x() - (64 + side + 8), side),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromUtf16(entry.Text));
    y += side + 8;
  }
}

void TFormChart::DrawChart(QPainter& canvas) {
  QStringList captions;
  // Only the first kChartAxisCount columns become axes; further selected items appear in the grid
  // alone. The captions keep the column order that ChartRadii uses, so label and radius share an
  // index.
  for (int c = 1; c < GridData->ColCount() && c <= kChartAxisCount; ++c) captions << GridData->Cells(c, 0);
  DrawChartRadar(canvas, {ChartRadii(RowActualEnd), ChartRadii(RowActual20), ChartRadii(RowActual10)}, captions,
                 CBoxFill->isChecked());
}

// Filling changes just the drawing, so the chart is recorded again from the cells without loading
// data.
void TFormChart::CBoxFillClick() { RenderChart(); }

void TFormChart::ButtonChartFitClick(QObject* Sender) {
  const auto* button = qobject_cast<TXvButton*>(Sender);
  const bool fit = !button || button->Tag == 0;
  // Set before SetFit: the scroll area must stop sizing the widget before it is given its original
  // size.
  ScrollBoxChart->setWidgetResizable(fit);
  ImageChart->SetFit(fit);
}

// ---- the grid ----------------------------------------------------------------------------------

void TFormChart::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridData->Cells(col, row);
  if (row == 0) {
    PaintAnalyzeCell(canvas, rect, text, clGridHeaderLight, 1);
    return;
  }
  if (col == 0) {
    PaintAnalyzeCell(canvas, rect, text, IsTargetRow(row) ? clGridFixedGreen : clGridRowLabel, 0);
    return;
  }
  // The target colour goes before the current-row colour, so target rows look the same whether
  // selected or not.
  const TColor back = IsTargetRow(row) ? clGridFixedGreen : (row == GridData->Row() ? clGridCurrentRow : clWhite);
  TColor font = clBlack;
  // Decided from the formatted text: "-20" is drawn in the negative colour, while 20 and 0 take
  // the positive one.
  if (IsDifferenceRow(row)) font = StrToFloatLoose(text) < 0 ? kChartNegative : kChartPositive;
  PaintAnalyzeCell(canvas, rect, text, back, 2, false, font);
}

// Gives the printed cells the colours of GridDataDrawCell without the current row, which has no
// meaning on paper. It sets the cell's parameters and the pen, and leaves the painting to the
// printer.
void TFormChart::PrintCell(QPainter& canvas, int col, int row, TCellParam& param) const {
  // Resets the pen first, so the colour of a difference cell does not carry over to the next cell.
  canvas.setPen(Qt::black);
  if (row == 0) {
    param.Color = clGridHeaderLight;
    param.HorzAlign = 1;
    return;
  }
  if (col == 0) {
    param.Color = IsTargetRow(row) ? clGridFixedGreen : clGridRowLabel;
    param.HorzAlign = 0;
    param.Text = u' ' + param.Text;
    return;
  }
  param.Color = IsTargetRow(row) ? clGridFixedGreen : clWhite;
  param.HorzAlign = 2;
  // The sign is read before the space is appended below, which serves only as a gap at the right
  // edge.
  if (IsDifferenceRow(row)) canvas.setPen(ToQColor(StrToFloatLoose(param.Text) < 0 ? kChartNegative : kChartPositive));
  param.Text += u' ';
}

// ---- printing ----------------------------------------------------------------------------------

void TFormChart::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.ResetLayout();
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  // Left empty because OnDrawPage writes the title itself; the printer's title height is still
  // used to place the parts.
  printer.Title = QString();
  printer.OnDrawCell = [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
    PrintCell(canvas, col, row, param);
  };
  printer.SetGrid(GridData);
  // The grid from three quarters of the page down; a page too short for it is made taller.
  if (printer.ContentHeight / 4 < printer.GridHeight) printer.SetContentHeight(4 * printer.GridHeight);
  const int gridTop = printer.ContentHeight * 3 / 4;
  const int titleHeight = printer.TitleHeight;
  // The title height is taken off because it lies above the margin: with gridTop 900 and a title
  // of 40 the margin is 860.
  printer.MarginTop = gridTop - titleHeight;
  const QString title = Title();
  // The measures and the title are captured by value, as the function runs later, when Preview or
  // Print produces the page.
  printer.OnDrawPage = [this, gridTop, titleHeight, title](TVesmarPrinter* p, QPainter& canvas) {
    // The chart gets the space between title and grid, with 8 pixels left below the title: 48 to
    // 900 in a layout with a title of 40.
    const QRect band(0, titleHeight + 8, p->ContentWidth, gridTop - (titleHeight + 8));
    if (band.width() > 0 && band.height() > 0) {
      const double scale = std::min(static_cast<double>(band.width()) / kChartPictureWidth,
                                    static_cast<double>(band.height()) / kChartPictureHeight);
      const int w = static_cast<int>(kChartPictureWidth * scale), h = static_cast<int>(kChartPictureHeight * scale);
      canvas.save();
      canvas.translate(band.x() + (band.width() - w) / 2, band.y() + (band.height() - h) / 2);
      canvas.scale(scale, scale);
      // Drawn again, not the recorded picture replayed: a picture replayed on the printer is
      // sized once more for its resolution.
      DrawChart(canvas);
      canvas.restore();
    }
    // Drawn after restore(), so the shift and scale of the chart do not apply to the title.
    canvas.setFont(ScreenPixelFont(p->TitleFont));
    canvas.setPen(Qt::black);
    canvas.drawText(QRect(16, 8, p->ContentWidth - 16, titleHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    title);
  };
  // Without parameters the report goes straight to the printer.
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

// ---- the tool bar ------------------------------------------------------------------------------

void TFormChart::ButtonSelectFieldsClick() {
  // A cancelled dialog leaves the data alone. Otherwise the load reads Chart.SelectedScores from
  // the environment again and rebuilds the columns.
  if (GetChartScoreItemSelectDlg()->Execute()) RunLoadData();
}

void TFormChart::ButtonMonthlyDataListClick() {
  // An empty function tests false, so the click does nothing until the page has been registered.
  if (const TChartMonthlyDataListPage& show = ChartMonthlyDataListPage()) show(this);
}

TFormChart* GetFormChart() {
  QPointer<TFormChart>& page = ChartPageInstance();
  // Stores the page in the pointer that SetChartMonthlyDataListPage looks at. It turns null when
  // the page is destroyed, and the next call then makes a new one.
  if (!page) page = CreateChildPage<TFormChart>();
  return page;
}
