/*
 * Shows the same period in two grids: per weekday with a pie, and per time slot with bars drawn
 * inside a tall grid row. The loaders ask the data module for a value line, write texts into the
 * cells and hang extra data on the cells' object slots: colours, hours and pointers to elements.
 * The draw handlers read those slots back, so a loader has to clear them before its value line is
 * replaced. Printing reuses the same cells, and for the time grid the same draw routine.
 * BarScaleMax links loading and painting of the bars.
 */
#include "analyses/pages/VesmarTimeDistributionFm.h"

#include "analyses/data/VesmarTimeDistributionDm.h"
#include "analyses/pages/VesmarAnalyzePie.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The slot lengths in minutes offered by ComboInterval.
const int TdIntervals[] = {10, 15, 20, 30, 60};
const TColor TdHourOdd = 0xF0E0D0;   // rows 0 and 1 of odd hours
const TColor TdHourEven = 0xE0F0F0;  // ... of even hours
const TColor TdAlternate = 0xF4F4F4; // odd data rows of the weekday grid

// Clears texts and objects over the size the grid has at the call, so the loaders call it before
// they resize. For GridTime this also drops the pointers into the old FTimeLine before that line
// is replaced.
void TdClearGrid(TStringGrid* g) {
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
}

// Packs a plain integer into a cell's object slot. Such a value must be read back with TdInt and
// not be dereferenced; an empty slot reads as 0.
void* TdObject(std::intptr_t value) { return reinterpret_cast<void*>(value); }
std::intptr_t TdInt(const void* object) { return reinterpret_cast<std::intptr_t>(object); }

// The hour shown in row 0 of a slot column (stored as the cell's object, 0 before it).
int TdHourOf(const TStringGrid* g, int col) { return static_cast<int>(TdInt(g->Objects(col, 0))); }

}  // namespace

TFormTimeDistribution::TFormTimeDistribution(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormTimeDistribution"));
  SetCaption(QStringLiteral("曜日・時間帯別集計"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The staff, interval and weekdays.
  PanelOption = new QWidget(ClientArea);
  PanelOption->setObjectName(QStringLiteral("PanelOption"));
  auto* option = new QHBoxLayout(PanelOption);
  option->setContentsMargins(8, 2, 8, 2);
  option->addWidget(MakeAnalyzeLabel(PanelOption, "LabelStaff", QStringLiteral("担当者")));
  ComboStaff = new QComboBox(PanelOption);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setMinimumWidth(140);
  option->addWidget(ComboStaff);
  option->addSpacing(16);
  option->addWidget(MakeAnalyzeLabel(PanelOption, "LabelInterval", QStringLiteral("間隔")));
  ComboInterval = new QComboBox(PanelOption);
  ComboInterval->setObjectName(QStringLiteral("ComboInterval"));
  option->addWidget(ComboInterval);
  option->addSpacing(16);
  option->addWidget(MakeAnalyzeLabel(PanelOption, "LabelWeek", QStringLiteral("曜日")));
  for (int i = 0; i < 7; ++i) {
    // The index runs from 0 to 6 but weekday numbers from 1 to 7, so box 0 stands for weekday 1.
    // CheckedWeekdays applies the same shift.
    CBoxWeek[i] = new QCheckBox(WeekdayLongName(i + 1).left(1), PanelOption);
    CBoxWeek[i]->setObjectName(QStringLiteral("CBoxWeek_%1").arg(i + 1));
    CBoxWeek[i]->setProperty("Tag", i + 1);
    CBoxWeek[i]->setChecked(true);
    option->addWidget(CBoxWeek[i]);
  }
  option->addStretch();
  layout->addWidget(PanelOption);

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  layout->addWidget(PageMain, 1);

  // 曜日別集計: the grid and the pie.
  SheetWeek = new QWidget(PageMain);
  SheetWeek->setObjectName(QStringLiteral("SheetWeek"));
  PageMain->addTab(SheetWeek, QStringLiteral("曜日別集計"));
  auto* weekLayout = new QVBoxLayout(SheetWeek);
  weekLayout->setContentsMargins(2, 2, 2, 2);
  SplitterWeek = new QSplitter(Qt::Horizontal, SheetWeek);
  GridWeek = new TStringGrid(SplitterWeek);
  GridWeek->setObjectName(QStringLiteral("GridWeek"));
  GridWeek->SetDefaultRowHeight(18);
  // With default drawing off, the cells look the way the OnDrawCell handlers below paint them.
  GridWeek->SetDefaultDrawing(false);
  GridWeek->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
  GridWeek->setMinimumWidth(240);
  PanelChart = new QWidget(SplitterWeek);
  PanelChart->setObjectName(QStringLiteral("PanelChart"));
  auto* chartColumn = new QVBoxLayout(PanelChart);
  chartColumn->setContentsMargins(4, 0, 0, 0);
  auto* chartBar = new QHBoxLayout;
  Pie = std::make_unique<TAnalyzePie>(PanelChart, this, QStringLiteral("ChartTotal"));
  // The pie creates both buttons; the form's fields are just second names for them, so they are
  // usable only once Pie exists.
  ButtonGraphDisplay = Pie->ButtonGraphDisplay;
  ButtonGraphShow = Pie->ButtonGraphShow;
  chartBar->addWidget(ButtonGraphDisplay);
  chartBar->addWidget(ButtonGraphShow);
  chartBar->addStretch();
  chartColumn->addLayout(chartBar);
  chartColumn->addWidget(Pie->Stack, 1);
  SplitterWeek->addWidget(GridWeek);
  SplitterWeek->addWidget(PanelChart);
  // Index 1 is the chart panel, added after the grid. It takes the extra width when the form
  // grows.
  SplitterWeek->setStretchFactor(1, 1);
  weekLayout->addWidget(SplitterWeek, 1);

  // 時間帯別分布: the slots across.
  SheetTime = new QWidget(PageMain);
  SheetTime->setObjectName(QStringLiteral("SheetTime"));
  PageMain->addTab(SheetTime, QStringLiteral("時間帯別分布"));
  auto* timeLayout = new QVBoxLayout(SheetTime);
  timeLayout->setContentsMargins(2, 2, 2, 2);
  GridTime = new TStringGrid(SheetTime);
  GridTime->setObjectName(QStringLiteral("GridTime"));
  GridTime->SetDefaultRowHeight(18);
  GridTime->SetDefaultDrawing(false);
  GridTime->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
  timeLayout->addWidget(GridTime, 1);

  // ---- events ----
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int) { UpdateTitle(); });
  // The staff filter affects both sheets, so it needs a full load, whereas interval and weekdays
  // count for the time sheet alone. The activated signal comes from a choice by the user, not from
  // filling the combo in code.
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { RunLoadData(); });
  connect(ComboInterval, qOverload<int>(&QComboBox::activated), this, [this](int) {
    LoadTimeData();
    GridTime->InvalidateGrid();
  });
  for (QCheckBox* box : CBoxWeek)
    connect(box, &QCheckBox::clicked, this, [this] {
      LoadTimeData();
      GridTime->InvalidateGrid();
    });
  ButtonGraphShow->OnClick = [this](QObject*) { ButtonGraphShowClick(); };
  GridWeek->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridWeekDrawCell(canvas, col, row, rect);
  };
  GridTime->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridTimeDrawCell(canvas, col, row, rect, true);
  };
  for (TStringGrid* grid : {GridWeek, GridTime}) {
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
    // The whole grid is repainted because the mark covers a row or a column: the cells of the old
    // selection have to lose it as well as the new ones gain it.
    grid->OnSelectCell = [grid](QObject*, int, int, bool&) { grid->InvalidateGrid(); };
  }
}

TFormTimeDistribution::~TFormTimeDistribution() = default;

void TFormTimeDistribution::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  ButtonExport->hide();
  // The weekday list is made once here, unlike the time list, which LoadTimeData makes anew
  // because it depends on the interval.
  GetDModuleTimeDistribution()->MakeWeekList(1);
  {
    const QSignalBlocker block(ComboInterval);
    ComboInterval->clear();
    for (int minutes : TdIntervals) ComboInterval->addItem(QStringLiteral("%1分").arg(minutes), minutes);
    // If the configured interval is not one of the five offered, findData gives -1 and the combo
    // stays without a selection. GetInterval then falls back to the setting: with 45 configured,
    // slots of 45 minutes are counted until the user picks an entry.
    ComboInterval->setCurrentIndex(ComboInterval->findData(Environment->ShopDaily.IntervalMinutes));
  }
  FormUtility()->AttachSelectRow(GridWeek);
  FillStaffCombo();
}

void TFormTimeDistribution::TermChanged() {
  // Reset ahead of the base call, so that a load started from there finds an empty scale and
  // builds it from the new period.
  BarScaleMax = 0;
  TFormCustomTermAnalyze::TermChanged();
}

void TFormTimeDistribution::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  LoadWeekData();
  LoadTimeData();
}

void TFormTimeDistribution::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // Refilling drops the chosen staff member back to the first entry. This has to happen before the
  // load, which reads the filter from the combo.
  FillStaffCombo();
  if (!Initializing) RunLoadData();
}

void TFormTimeDistribution::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  // The sheet's name goes in front of the title the base call has just set. Without that base call
  // each sheet switch would put one more name in front. The check covers calls made before the
  // constructor has created the tabs.
  if (PageMain) SetTitle(PageMain->tabText(PageMain->currentIndex()) + u' ' + Title());
}

void TFormTimeDistribution::FillStaffCombo() {
  const QSignalBlocker block(ComboStaff);
  ComboStaff->clear();
  // The entry without a person carries an invalid QVariant, which StaffFilter reads as a null
  // pointer and turns into -1.
  ComboStaff->addItem(QStringLiteral("（指定なし）"), QVariant());
  for (TStaff* s : *AllStaffList) {
    // With a shop chosen, a member is listed if it is the home shop or among the shops he works
    // in. Without a shop nobody is skipped.
    if (Shop && !(s->Shop() == Shop || (s->WorkShops() && s->WorkShops()->IndexOf(Shop) >= 0))) continue;
    // Stored as void* because StaffFilter asks the variant for exactly that type; storing a
    // TStaff* instead would need the same change there.
    ComboStaff->addItem(s->GetCaption(), QVariant::fromValue(static_cast<void*>(s)));
  }
  ComboStaff->setCurrentIndex(0);
}

int TFormTimeDistribution::GetInterval() const {
  const QVariant data = ComboInterval->currentData();
  // No selection or an entry without data leads to the configured interval, so callers get a
  // length even when the combo shows nothing.
  return ComboInterval->currentIndex() >= 0 && data.isValid() ? data.toInt() : Environment->ShopDaily.IntervalMinutes;
}

int TFormTimeDistribution::StaffFilter() const {
  const auto* staff = static_cast<const TStaff*>(ComboStaff->currentData().value<void*>());
  return staff ? staff->ID() : -1;
}

QSet<int> TFormTimeDistribution::CheckedWeekdays() const {
  QSet<int> days;
  for (int i = 0; i < 7; ++i)
    if (CBoxWeek[i]->isChecked()) days.insert(i + 1);
  return days;
}

// Each weekday takes two rows: entry i has its totals in row 1+2i and the averages per day in row
// 2+2i, so the fourth day (i = 3) uses rows 7 and 8. The draw and print handlers depend on this
// pairing.
void TFormTimeDistribution::LoadWeekData() {
  TStringGrid* g = GridWeek;
  TdClearGrid(g);
  g->SetColCount(4);
  g->SetFixedCols(1);
  g->SetFixedRows(1);
  const int widths[] = {48, 48, 52, 64};
  for (int c = 0; c < 4; ++c) g->SetColWidths(c, widths[c]);
  const QString header[] = {QStringLiteral("曜日"), QStringLiteral("日数"), QStringLiteral("客数"), QStringLiteral("売上")};
  for (int c = 0; c < 4; ++c) g->SetCells(c, 0, header[c]);
  FWeekLine = GetDModuleTimeDistribution()->GetWeekTotal(StartShopID, EndShopID, StaffFilter(), StartDate, EndDate);
  Pie->Clear();
  const int days = WeekList->Count();
  // Seven weekdays give 15 rows. With an empty list the header and one blank pair remain.
  g->SetRowCount(days > 0 ? 1 + 2 * days : 3);
  for (int i = 0; i < days; ++i) {
    TNumberedObject* key = WeekList->GetItem(i);
    const TValueTableElement* e = FWeekLine->GetElement(key);
    const int r = 1 + 2 * i;
    // In this line Tag is the number of days, Value the slips and Value2 the sales. A weekday
    // without an element shows zeros rather than being left out.
    const double n = e ? e->Tag : 0;
    const double slips = e ? e->Value : 0;
    const double sales = e ? e->Value2 : 0;
    g->SetCells(0, r, key->GetCaption());
    g->SetObjects(0, r, key);
    g->SetCells(1, r, FormatFloat(QStringLiteral(",0"), n));
    g->SetCells(2, r, FormatFloat(QStringLiteral(",0"), slips));
    g->SetCells(3, r, FormatFloat(QStringLiteral(",0"), sales));
    g->SetCells(1, r + 1, QStringLiteral("平均"));
    // Averages divide by the number of days: 40 slips on 5 days show 8. With no days the cell
    // shows a dash, which also avoids a division by zero.
    g->SetCells(2, r + 1, n > 0 ? FormatFloat(QStringLiteral(",0"), slips / n) : QStringLiteral("-"));
    g->SetCells(3, r + 1, n > 0 ? FormatFloat(QStringLiteral(",0"), sales / n) : QStringLiteral("-"));
    const TColor color = SeriesColors().GetSeriesColor(i);
    // The slice gets the same colour as the square in the grid, so the grid's labels serve as a
    // legend.
    Pie->AddSlice(static_cast<double>(std::lround(slips)), key->GetCaption(), color);
    // The colour hangs on the slips cell of the average row. GridWeekDrawCell and PrintWeekCell
    // look there while drawing column 0, whose text in that row is empty, and so have room for the
    // square. Black (0) is stored as 1 and brought back by subtracting 1.
    g->SetObjects(2, r + 1, TdObject(static_cast<std::intptr_t>(color) + 1));  // +1: black is no nil
  }
  // Told once after the last slice, when the pie's data is complete.
  Pie->Changed();
  g->InvalidateGrid();
}

void TFormTimeDistribution::LoadTimeData() {
  TDModuleTimeDistribution* dm = GetDModuleTimeDistribution();
  const int interval = GetInterval();
  // The slots must be made before the count, and with the same interval that GetTimeDistribution
  // gets below, since the elements are looked up by the entries of TimeList.
  dm->MakeTimeList(interval, Environment->ShopDaily.DefaultOpenTime, Environment->ShopDaily.DefaultCloseTime);
  TStringGrid* g = GridTime;
  TdClearGrid(g);
  // Row 0 holds the hour, row 1 the minutes, row 2 the average and row 3 the bars. SizeBarRow does
  // nothing with fewer than four rows, so the count is set before it is called.
  g->SetRowCount(4);
  g->SetFixedRows(2);
  g->SetCells(0, 0, QStringLiteral("時刻 時"));
  g->SetCells(0, 1, QStringLiteral("分"));
  g->SetCells(0, 2, QStringLiteral("平均客数"));
  SizeBarRow();
  FTimeLine = dm->GetTimeDistribution(StartShopID, EndShopID, StartDate, EndDate, interval, CheckedWeekdays(),
                                      StaffFilter());
  const int slots = TimeList->Count();
  // One column per slot after the label column; an empty list still leaves one blank column beside
  // the fixed one.
  g->SetColCount(slots > 0 ? 1 + slots : 2);
  int previousHour = 0;
  for (int i = 0; i < slots; ++i) {
    const int c = i + 1;
    TNumberedObject* key = TimeList->GetItem(i);
    TDateTime start = 0;
    if (TryStrToTime(key->GetCaption(), start)) {
      const int hour = HourOf(start);
      // The hour is written only where it changes: slots at 9:00, 9:30 and 10:00 show 09, blank
      // and 10. The object below holds the hour for each slot, so the blank cell still gets its
      // hour's colour.
      if (hour != previousHour) g->SetCells(c, 0, FormatDateTime(QStringLiteral("hh"), start));
      previousHour = hour;
      g->SetCells(c, 1, FormatDateTime(QStringLiteral("nn"), start));
      g->SetObjects(c, 0, TdObject(hour));
      g->SetObjects(c, 1, key);
    }
    TValueTableElement* e = FTimeLine->GetElement(key);
    // The average is Value divided by Value2, so 45 over 30 shows 1.5. Slots without an element or
    // with a zero divisor keep an empty cell and a null object, and therefore get no bar.
    if (e && e->Value2 > 0) {
      const double average = e->Value / e->Value2;
      g->SetCells(c, 2, FormatFloat(QStringLiteral("0.0"), average));
      // Borrowed from FTimeLine, for the bar drawn in row 3. The pointer stays good until the next
      // LoadTimeData, which clears the cells before it replaces the line.
      g->SetObjects(c, 2, e);
      BarScaleMax = std::max(BarScaleMax, average);
    }
  }
  // Rounded up so that the scale ends on a whole number of customers: 3.2 becomes 4. As the
  // maximum carries over from earlier loads, a later one peaking at 1.8 still keeps the 4.
  BarScaleMax = std::ceil(BarScaleMax);
  g->SetDefaultColWidth(28);
  g->SetColWidths(0, 64);
  g->SetFixedCols(1);
  g->hide();
  g->show();
}

void TFormTimeDistribution::SizeBarRow() {
  // The bar row takes the grid's height less five default rows, but at least one default row. With
  // rows of 18, a grid 400 high gives 310, and one 100 high gives 18 instead of 10.
  if (GridTime->RowCount() >= 4)
    GridTime->SetRowHeights(3, std::max(GridTime->DefaultRowHeight(),
                                        GridTime->height() - 5 * GridTime->DefaultRowHeight()));
}

void TFormTimeDistribution::resizeEvent(QResizeEvent* event) {
  TFormCustomTermAnalyze::resizeEvent(event);
  // The bar row follows the window's height, and with it the length of the bars, since BarArea is
  // computed from the row.
  SizeBarRow();
}

// One default row height stays free at the top, so the label of the highest scale mark fits inside
// the cell: a row of 310 leaves 292 for the bars.
int TFormTimeDistribution::BarArea(int rowHeight) const { return rowHeight - GridTime->DefaultRowHeight(); }

// The 240 repeats the minimum width given to GridWeek in the constructor.
void TFormTimeDistribution::ButtonGraphShowClick() { Pie->ToggleChartOnly(SplitterWeek, GridWeek, 240); }

// ---- painting ----------------------------------------------------------------------------------

void TFormTimeDistribution::GridWeekDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TStringGrid* g = GridWeek;
  const QString text = g->Cells(col, row);
  if (row == 0) {
    PaintAnalyzeCell(canvas, rect, text, clGridHeaderLight, 1);
    return;
  }
  if (col == 0) {
    PaintAnalyzeCell(canvas, rect, text, clGridRowLabel, 1);
    // Non-zero on the average rows alone, so the square appears in the blank label below the
    // weekday's name.
    if (const auto color = TdInt(g->Objects(2, row)); color != 0) {
      const int side = rect.height() / 2;
      canvas.fillRect(QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                      ToQColor(static_cast<TColor>(color - 1)));
    }
    return;
  }
  // Odd rows are the totals and even rows the averages, so the shading separates the two rows of
  // each pair.
  const TColor back = row == g->Row() ? clGridCurrentRow : (row % 2 != 0 ? TdAlternate : clWhite);
  PaintAnalyzeCell(canvas, rect, text, back, 2);
}

void TFormTimeDistribution::GridTimeDrawCell(QPainter& canvas, int col, int row, const QRect& rect, bool current) {
  TStringGrid* g = GridTime;
  const QString text = g->Cells(col, row);
  // The selection is a column here, as each slot is a column. Printing passes false for current
  // and gets no mark.
  const bool selected = current && col > 0 && col == g->Col();
  if (row <= 1) {
    const int hour = col == 0 ? 0 : TdHourOf(g, col);
    PaintAnalyzeCell(canvas, rect, text, col == 0 ? clGridRowLabel : (hour % 2 != 0 ? TdHourOdd : TdHourEven),
                     col == 0 ? 2 : 1);
    return;
  }
  if (row == 2) {
    PaintAnalyzeCell(canvas, rect, text, col == 0 ? clGridRowLabel : (selected ? clGridCurrentRow : clWhite), 2);
    return;
  }
  // The state is saved because the scale changes the pen; restoring it keeps later cells
  // unaffected.
  canvas.save();
  canvas.fillRect(rect, col == 0 ? ToQColor(clGridRowLabel) : QColor(Qt::white));
  const int area = BarArea(rect.height());
  if (col == 0) {
    canvas.setPen(Qt::black);
    // A zero scale, as after a change of period and before the load, draws no marks and avoids
    // dividing by zero.
    if (BarScaleMax > 0)
      for (int k = static_cast<int>(std::lround(BarScaleMax)); k >= 1; --k) {
        // Marks and bars share this conversion and must be changed together. With a scale of 4 and
        // 292 pixels, the mark for 3 lies 219 above the bottom.
        const int y = rect.bottom() - static_cast<int>(std::lround(k / BarScaleMax * area));
        canvas.drawLine(rect.right() - 8, y, rect.right(), y);
        const QString label = QString::number(k);
        const int w = canvas.fontMetrics().horizontalAdvance(label);
        canvas.drawText(QRect(rect.right() - 12 - w, y - 8, w, 16), Qt::AlignCenter, label);
      }
  } else if (const auto* e = static_cast<const TValueTableElement*>(g->Objects(col, 2)); e && BarScaleMax > 0) {
    const double average = e->Value2 > 0 ? e->Value / e->Value2 : 0;
    // An average of 1.5 on a scale of 4 over 292 pixels gives 109.5, rounded to a bar of 110.
    // LoadTimeData raises the scale to at least the largest average, so a bar does not outgrow the
    // area.
    const int h = static_cast<int>(std::lround(average / BarScaleMax * area));
    // The bottom of a QRect is its last row of pixels, hence the +1 that makes a bar of height h
    // end exactly there.
    canvas.fillRect(QRect(rect.left() + 2, rect.bottom() - h + 1, rect.width() - 4, h),
                    ToQColor(selected ? clGridCurrentRow : clRed));
  }
  canvas.restore();
}

// ---- print -------------------------------------------------------------------------------------

void TFormTimeDistribution::PrintWeekCell(QPainter& canvas, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clGridHeaderLight;
    param.HorzAlign = 1;
    return;
  }
  if (col == 0) {
    param.Color = clGridRowLabel;
    param.HorzAlign = 1;
    if (const auto color = TdInt(GridWeek->Objects(2, row)); color != 0) {
      // This cell is painted completely here, background first, and Skip then tells the printer to
      // leave it alone. The other cells merely set colour and alignment.
      canvas.fillRect(param.Rect, ToQColor(param.Color));
      const int side = param.Rect.height() / 2;
      canvas.fillRect(QRect(param.Rect.center().x() - side / 2, param.Rect.center().y() - side / 2, side, side),
                      ToQColor(static_cast<TColor>(color - 1)));
      param.Skip = true;
    }
    return;
  }
  param.Color = row % 2 != 0 ? TdAlternate : clWhite;
  param.HorzAlign = 2;
  param.Text += u' ';
}

void TFormTimeDistribution::PrintTimeCell(QPainter& canvas, int col, int row, TCellParam& param) {
  // The screen routine draws into the printer's rectangle. Bar lengths follow from that
  // rectangle's height, so the proportions of the screen are kept.
  GridTimeDrawCell(canvas, col, row, param.Rect, false);
  param.Skip = true;
}

void TFormTimeDistribution::ButtonPrintClick() { PrintPage(); }

void TFormTimeDistribution::PrintPage(QPrinter* device) {
  // The caller's device is used when given, otherwise the application's current printer.
  TVesmarGridPrinter printer(device ? device : &VesmarPrinterDevice());
  printer.ResetLayout();
  printer.SetOrientation(1);
  printer.Title = Title();
  // The visible sheet decides what is printed, and Title already carries its name from
  // UpdateTitle.
  if (PageMain->currentWidget() == SheetWeek) {
    printer.OnDrawCell = [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
      PrintWeekCell(canvas, col, row, param);
    };
    printer.SetGrid(GridWeek);
    // GridWidth is read after SetGrid, which gives the printer its grid, and is captured by value
    // for the page handler.
    const int gridWidth = printer.GridWidth;
    printer.OnDrawPage = [this, gridWidth](TVesmarPrinter* p, QPainter& canvas) {
      // The pie goes to the right of the grid: a grid 300 wide with a margin of 50 puts its left
      // edge at 400, and its right edge lies at 80% of the content width.
      const int left = gridWidth + 2 * p->MarginLeft;
      const int top = p->MarginTop + p->TitleHeight;
      const QRect area(QPoint(left, top), QPoint(static_cast<int>(0.8 * p->ContentWidth),
                                                 static_cast<int>(0.8 * p->ContentHeight)));
      // A grid that reaches past the 80% line leaves no room, and the page is printed without the
      // pie.
      if (area.width() > 0 && area.height() > 0) Pie->Draw(canvas, area);
    };
  } else {
    printer.OnDrawCell = [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
      PrintTimeCell(canvas, col, row, param);
    };
    printer.SetGrid(GridTime);
  }
  printer.Print();
}

TFormTimeDistribution* GetFormTimeDistribution() {
  // The page is shared by all callers; after it has been destroyed the pointer reads null and the
  // next call creates it again.
  static QPointer<TFormTimeDistribution> page;
  if (!page) page = CreateChildPage<TFormTimeDistribution>();
  return page;
}
