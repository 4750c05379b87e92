/*
 * Compares a run of months, or one month across the shops, with the same period a year earlier.
 * LoadTransitionData and LoadShopList have the data module build work tables, read score sheets
 * into ThisYearScores and LastYearScores, and write them to GridData or GridShop as groups of
 * three rows: this year, last year, ratio. Both lists are shared and reloaded for the next use, so
 * a grid is filled straight after loading. Ratios, totals and graph sales are computed back from
 * the cell texts, so figures come before ratios, and month columns before the total. The item list
 * then hides or shows whole groups in both grids.
 */
#include "analyses/pages/VesmarCompareLastYearFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarCompareLastYearDm.h"
#include "analyses/pages/VesmarTransitionSheet.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/ChartNumbers.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <map>
#include <cstdint>

namespace {

// Group g starts at row 1 + 3 * g, so thirteen fixed groups fill rows 1 to 39 and the items start
// at 40; the last group, g = 12, starts at 37. Adding or moving a group shifts these constants,
// the rows 19 and 20 read for the graph, and the row numbers kept in the VisibleFields setting.
constexpr int kFixedGroups = 13;
constexpr int kItemFirstRow = 40;  // the first row of the analysis items' groups
constexpr int kAverageRow = 37;    // 客単価
constexpr int kRowHeight = 18;

// The fixed groups: caption, item of the score sheet, money.
struct TFixedGroup {
  // Serves both as the row caption and as the key by which FillMonthCells asks the score sheet for
  // the figure, so rewording it changes the lookup too.
  const char16_t* Caption;
  bool Money;
};
const TFixedGroup kFixedGroupDefs[kFixedGroups] = {
    {u"新規客数", false}, {u"再来客数", false},   {u"固定客数", false},   {u"指名客数", false}, {u"紹介客数", false},
    {u"総客数", false},   {u"技術売上", true},    {u"店販売上", true},    {u"新規客売上", true}, {u"指名客売上", true},
    {u"紹介客売上", true}, {u"総売上", true},     {u"客単価", true},
};

const QString kNoFigure = QStringLiteral("-");

// Packs a small number into a grid cell's object slot. The result is a plain mark compared by
// value and must not be dereferenced.
void* MarkValue(int value) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(value)); }

QString Whole(long double value) { return FormatFloat(QStringLiteral(",0"), value); }
// The value must already be multiplied by 100, as both callers that compute a ratio do: 120
// becomes "120.0%".
QString Percent(double value) { return FormatFloat(QStringLiteral("0.0%"), value); }

// Gives 0 or 1 in turn for successive groups, for the banding: rows 1 to 3 give 0, rows 4 to 6
// give 1, rows 7 to 9 give 0 again. The header row counts as 0.
int GroupParity(int row) { return row < 1 ? 0 : ((row - 1) / 3) % 2; }

// A month as the button and the shop list's corner show it: 2024年04月.
QString MonthButtonText(TDateTime month) { return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), month); }

// The last moment of the date's month, so that slips of the last day fall inside a range ending
// here.
TDateTime MonthEnd(TDateTime date) { return EndOfTheDay(EndOfTheMonth(date)); }

// The analysis items in list order.
QList<const TLargeCategoryAnalyzeItem*> AnalysisItems() {
  QList<const TLargeCategoryAnalyzeItem*> items;
  // Without a loaded item list the result is empty and the grids end with the fixed groups at row
  // 39.
  if (LargeCategoryAnalyzeItemList)
    for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) items << item;
  return items;
}

// The colours of a cell by its row, column and marks, on screen (selected) or on paper.
struct TCompareCellLook {
  TColor Background = clWhite;
  TColor Font = clBlack;
  // 0 is left, 1 centred, 2 right; PaintCell reads the value this way and PrintCellStyle hands it
  // on as HorzAlign.
  uint8_t Align = 2;
};
// The header row is tested before the caption columns, so the two top left cells look like header
// cells. Screen, print and the public colour functions go through this one function, which keeps
// them alike; the selection colour is left out on paper.
TCompareCellLook CompareCellLook(const TStringGrid* grid, int col, int row, bool selected, bool paper) {
  TCompareCellLook look;
  const int parity = GroupParity(row);
  if (row == 0) {
    look.Background = clGridHeaderLight;
    look.Align = 1;
  } else if (col == 0) {
    look.Background = parity == 1 ? clGridHeaderGreen : clGridRowLabel;
    look.Align = 0;
  } else if (col == 1) {
    look.Background = parity == 1 ? clGridFixedGreen : clGridHighlight;
    look.Align = 1;
  } else {
    if (selected && !paper)
      look.Background = clGridCurrentRow;
    else if (parity == 0)
      look.Background = clGridPaleYellow;
    const QString text = grid->Cells(col, row);
    // Colours are in blue-green-red byte order. A marked ratio is blue; another ratio with a
    // figure in it is red, while an unmarked "-" or blank stays black.
    if (TFormCompareLastYear::CellMark(grid, col, row))
      look.Font = 0xFF0000;  // blue
    else if (row % 3 == 0 && !text.isEmpty() && text != kNoFigure)
      look.Font = 0x0000FF;  // red
  }
  return look;
}

}  // namespace

TFormCompareLastYear::TFormCompareLastYear(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormCompareLastYear"));
  SetCaption(QStringLiteral("昨年対比"));

  ButtonSpacer = MakeAnalyzeToolButton(ToolBar, "ButtonSpacer", QString(), QString(), 99);
  ButtonSpacer->setFixedWidth(8);
  ButtonSpacer->setEnabled(false);
  ButtonSelectFields = MakeAnalyzeToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目選択"),
                                             QStringLiteral("表示する項目を選択します"), 100);
  ButtonSelectFields->OnClick = [this](QObject*) { ButtonSelectFieldsClick(); };

  PanelSexuality = MakeAnalyzeSelector(PanelTool, "PanelSexuality", "LabelSexuality", QStringLiteral("性別"),
                                       "ComboSexuality", 80, LabelSexuality, ComboSexuality);
  ComboSexuality->addItems({QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("全て")});
  // The cast is unchecked: the base must have given PanelTool a horizontal layout, with the
  // position 3 counted among the widgets it placed there.
  static_cast<QHBoxLayout*>(PanelTool->layout())->insertWidget(3, PanelSexuality);
  connect(ComboSexuality, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboSexualityChange(); });
  // The base's selectors, then the focus to the sheets.
  disconnect(ComboShop, nullptr, this, nullptr);
  // Connections from the two combos to this form are dropped before new ones are made. The
  // handlers connected below call the base handlers themselves, so a connection left over from the
  // base could handle one choice twice.
  disconnect(ComboStaff, nullptr, this, nullptr);
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });

  PageMain->setTabText(PageMain->indexOf(SheetTransition), QStringLiteral("昨年対比"));

  // The month of the shop list: a band of its own below the month range's.
  PanelMonth = new QWidget(SheetTransition);
  PanelMonth->setObjectName(QStringLiteral("PanelMonth"));
  PanelMonth->setFixedHeight(32);
  {
    auto* row = new QHBoxLayout(PanelMonth);
    row->setContentsMargins(8, 3, 8, 3);
    row->addWidget(MakeAnalyzeLabel(PanelMonth, "LabelMonth", QStringLiteral("集計月")));
    ButtonMonth = MakeAnalyzeButton(PanelMonth, "ButtonMonth", QStringLiteral("月を指定"), 99, 100);
    // Pins the size the button was created with, so the layout doesn't resize it when the caption
    // changes to a month.
    ButtonMonth->setFixedSize(ButtonMonth->size());
    SetControlHint(ButtonMonth, QStringLiteral("集計する月を指定します"));
    ButtonMonth->OnClick = [this](QObject*) { ButtonMonthClick(); };
    row->addWidget(ButtonMonth);
    row->addStretch();
  }
  static_cast<QVBoxLayout*>(SheetTransition->layout())->insertWidget(1, PanelMonth);

  auto* area = new QHBoxLayout(TransitionArea);
  area->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, TransitionArea);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  area->addWidget(Splitter1);
  PageCompareLastYear = new QTabWidget(Splitter1);
  PageCompareLastYear->setObjectName(QStringLiteral("PageCompareLastYear"));
  // Builds the data grid and the shop grid alike. Two fixed columns hold the caption and the year
  // label, which is why data columns start at index 2 throughout. Default drawing is off and
  // PaintCell does the painting, with the grid captured so that one method serves both.
  const auto makeGrid = [this](QWidget* sheet, const char* name) {
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TStringGrid(sheet);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetDefaultRowHeight(kRowHeight);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultDrawing(false);
    grid->SetOptions(grid->Options() | goColSizing);
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(12);
    grid->setFont(font);
    grid->SetColCount(3);
    grid->SetRowCount(2);
    grid->SetFixedCols(2);
    grid->SetFixedRows(1);
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) {
      PaintCell(grid, canvas, col, row, rect, static_cast<int>(state));
    };
    grid->OnSelectCell = [](QObject*, int, int, bool& canSelect) { canSelect = true; };
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
    layout->addWidget(grid);
    return grid;
  };
  // The three sheets are created without a parent; addTab below hands them to the tab widget,
  // which then owns them.
  SheetData = new QWidget;
  SheetData->setObjectName(QStringLiteral("SheetData"));
  GridData = makeGrid(SheetData, "GridData");
  SheetGraph = new QWidget;
  SheetGraph->setObjectName(QStringLiteral("SheetGraph"));
  {
    auto* layout = new QVBoxLayout(SheetGraph);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    LocalizeChartNumbers(chart);
    chart->setTitle(QStringLiteral("技術売上と客数"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    ChartCompareLastYear = new QChartView(chart, SheetGraph);
    ChartCompareLastYear->setObjectName(QStringLiteral("ChartCompareLastYear"));
    ChartCompareLastYear->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(ChartCompareLastYear);
  }
  SheetShop = new QWidget;
  SheetShop->setObjectName(QStringLiteral("SheetShop"));
  GridShop = makeGrid(SheetShop, "GridShop");
  PageCompareLastYear->addTab(SheetData, QStringLiteral("　昨年対比表　"));
  PageCompareLastYear->addTab(SheetGraph, QStringLiteral("　年間グラフ　"));
  PageCompareLastYear->addTab(SheetShop, QStringLiteral("店舗一覧"));
  // Connected after the tabs are in place, because adding the first tab makes it current and would
  // already emit this signal.
  connect(PageCompareLastYear, &QTabWidget::currentChanged, this, [this](int) { PageCompareLastYearChange(); });

  PanelFields1 = new QWidget(Splitter1);
  PanelFields1->setObjectName(QStringLiteral("PanelFields1"));
  {
    auto* column = new QVBoxLayout(PanelFields1);
    column->setContentsMargins(2, 2, 2, 2);
    ButtonCloseFields1 = MakeAnalyzeButton(PanelFields1, "ButtonCloseFields1", QStringLiteral("閉じる >>"), 0, 150);
    SetControlHint(ButtonCloseFields1, QStringLiteral("ツールを閉じます"));
    ButtonCloseFields1->OnClick = [this](QObject*) { ButtonCloseFields1Click(); };
    column->addWidget(ButtonCloseFields1);
    auto* label = MakeAnalyzeLabel(PanelFields1, "LabelFields1", QStringLiteral("項目を選択してください"));
    label->setWordWrap(true);
    column->addWidget(label);
    CLBox1 = new QListWidget(PanelFields1);
    CLBox1->setObjectName(QStringLiteral("CLBox1"));
    column->addWidget(CLBox1, 1);
    // The signal fires for any change of an entry, not just its check box, so code that fills the
    // list has to block it, as FillFieldList does.
    connect(CLBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem*) { CLBox1ClickCheck(); });
  }
  // Adding the widgets explicitly settles the order, pages left and item panel right; the stretch
  // factor and the ban on collapsing below refer to index 0, the pages.
  Splitter1->addWidget(PageCompareLastYear);
  Splitter1->addWidget(PanelFields1);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setCollapsible(0, false);
}

TFormCompareLastYear::~TFormCompareLastYear() = default;

QChart* TFormCompareLastYear::Chart() const { return ChartCompareLastYear->chart(); }

// The row and column tests are needed because the object slots have other uses: column 0 holds
// item pointers and column 1 holds the group parity, which is also MarkValue(1) in every second
// group.
bool TFormCompareLastYear::CellMark(const TStringGrid* grid, int col, int row) {
  return grid->Objects(col, row) == MarkValue(1) && col >= 2 && row % 3 == 0;
}

TColor TFormCompareLastYear::CellFontColor(const TStringGrid* grid, int col, int row) {
  return CompareCellLook(grid, col, row, false, true).Font;
}

TColor TFormCompareLastYear::CellBackground(const TStringGrid* grid, int col, int row) {
  return CompareCellLook(grid, col, row, false, true).Background;
}

// Column 0 as wide as the widest caption with two blanks (64 at least), column 1 48 wide.
// A grid that all but fits its view gives up the blanks, so that its 合計 is seen whole.
void TFormCompareLastYear::SizeFixedColumns(TStringGrid* grid) {
  const QFontMetrics metrics(grid->font());
  // Two widths are measured in one pass: the comfortable one with blanks, and the bare text plus 4
  // pixels, which is handed to FitColToView as the limit for narrowing the column.
  int widest = 64, text = 0;
  for (int r = 0; r < grid->RowCount(); ++r) {
    widest = std::max(widest, metrics.horizontalAdvance(grid->Cells(0, r) + QStringLiteral("  ")));
    text = std::max(text, metrics.horizontalAdvance(grid->Cells(0, r)) + 4);
  }
  grid->SetColWidths(0, widest);
  grid->SetColWidths(1, 48);
  grid->FitColToView(0, text, false);
}

void TFormCompareLastYear::FormCreate() {
  // The month and the analysis items are set up before the base's creation steps, so whatever
  // those steps call on this form finds them ready. The item panel is closed last.
  ShopListMonth = StartOfTheMonth(Date());
  GetDModuleAnalyze();  // loads the analysis items
  TFormCustomTransition::FormCreate();
  SetFieldsPanelWidth(0);
}

void TFormCompareLastYear::InitControls() {
  TFormCustomTransition::InitControls();
  // While this flag is set, PageCompareLastYearChange adjusts the panels but neither loads the
  // shop list nor touches the title.
  Initializing = true;
  ShowTransitionSheetOnly();
  PanelVisitType->setVisible(false);
  // Both grids stay hidden until ShowCompareTable or LoadShopList has filled them and shows them
  // again.
  GridData->setVisible(false);
  GridShop->setVisible(false);
  {
    // The page handler is silenced here and called once by hand below, so the panels are set even
    // when the data sheet was already current and no signal would come.
    const QSignalBlocker block(PageCompareLastYear);
    PageCompareLastYear->setCurrentWidget(SheetData);
  }
  PanelStaff->setVisible(true);
  PageCompareLastYearChange();
  // Index 2 is "全て". Setting it in code does not emit activated, so no load starts from here.
  ComboSexuality->setCurrentIndex(2);
  Initializing = false;
}

void TFormCompareLastYear::UpdateTitle() {
  const auto month = [](TDateTime d) { return AnalyzeMonthText(d); };
  QString title;
  // The shop list is titled by its own month alone; the other two sheets name the month range and
  // the narrowest selection: the staff member if one is chosen, else the shop, else all shops.
  if (PageCompareLastYear->currentWidget() == SheetShop) {
    title = QStringLiteral("昨年対比 店舗一覧 ") + month(ShopListMonth);
  } else {
    const QString name = Staff ? Staff->GetFullName() : Shop ? Shop->GetCaption() : QStringLiteral("全店合計");
    title = QStringLiteral("昨年対比 ") + month(TransitionStartMonth) + QStringLiteral("～") + month(TransitionEndMonth) +
            QStringLiteral("の") + name;
    // Index 2, both sexes, and index -1, no choice, add nothing to the title.
    const int sex = ComboSexuality->currentIndex();
    if (sex == 0 || sex == 1) title += u'(' + ComboSexuality->currentText() + u')';
  }
  if (TaxType != 0) title += u'[' + GetTaxTypeName(TaxType, 2) + u']';
  SetTitle(title);
}

// ---- the comparison table ----------------------------------------------------------------------

void TFormCompareLastYear::LoadTransitionData() {
  TAnalyzeWaitCursor cursor;
  const TDateTime start = StartOfTheMonth(TransitionStartMonth), end = TransitionEndMonth;
  const int staff = Staff ? Staff->ID() : -1;
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  // The work tables must be built before the two LoadScores calls read their periods. The months
  // covered are noted next, so that LoadShopList can tell whether it has to build tables for its
  // month.
  dm->MakeYearWorkTables(staff, start, end, ComboSexuality->currentIndex());
  LoadedStartMonth = start;
  LoadedEndMonth = end;
  dm->LoadScores(StartShopID, EndShopID, start, end, staff, &ThisYearScores);
  // Going back a year can land before the end of the month: 28 February 2025 becomes 28 February
  // 2024, and MonthEnd moves it on to the 29th. Without it the leap day's sales would be missing
  // from last year.
  dm->LoadScores(StartShopID, EndShopID, IncYear(start, -1), MonthEnd(IncYear(end, -1)), staff, &LastYearScores);
  ShowCompareTable();
}

void TFormCompareLastYear::WriteLayout(TStringGrid* grid) {
  ClearTransitionGrid(grid);
  const QList<const TLargeCategoryAnalyzeItem*> items = AnalysisItems();
  // The row count follows the number of analysis items: with two items the grid has 40 + 6 = 46
  // rows, the last being the second item's ratio.
  grid->SetRowCount(kItemFirstRow + 3 * static_cast<int>(items.size()));
  grid->SetFixedRows(1);
  for (int g = 0; g < kFixedGroups; ++g) grid->SetCells(0, 1 + 3 * g, QString::fromUtf16(kFixedGroupDefs[g].Caption));
  for (int i = 0; i < items.size(); ++i) {
    const int row = kItemFirstRow + 3 * i;
    grid->SetCells(0, row, items[i]->GetCaption() + QStringLiteral("比率"));
    // The grid merely refers to the item; ownership stays with the global item list, so the
    // pointer is valid as long as that list is.
    grid->SetObjects(0, row, const_cast<TLargeCategoryAnalyzeItem*>(items[i]));
  }
  for (int r = 1; r < grid->RowCount(); ++r) {
    // The remainder of the row by 3 tells the row's role, here and in the rest of the code: 1 this
    // year, 2 last year, 0 ratio. The parity is stored beside the label.
    grid->SetCells(1, r, r % 3 == 1 ? QStringLiteral("今年") : r % 3 == 2 ? QStringLiteral("昨年") : QStringLiteral("比率"));
    grid->SetObjects(1, r, MarkValue(GroupParity(r)));
  }
}

// One month's figures of a sheet into rows 1 + offset, 4 + offset, ... and the items' shares;
// "-" in the fixed rows without a sheet. True when the sheet exists.
bool TFormCompareLastYear::FillMonthCells(TStringGrid* grid, int col, int rowOffset, const TVesmarScore* sheet,
                                          uint8_t taxType, double taxRate) {
  // With rowOffset 0 the figures go to the rows of this year, with 1 to those of last year. A
  // missing sheet gives "-" in the fixed groups but leaves the item rows untouched, so they stay
  // blank after WriteLayout.
  for (int g = 0; g < kFixedGroups; ++g) {
    const int row = 1 + 3 * g + rowOffset;
    if (!sheet) {
      grid->SetCells(col, row, kNoFigure);
      continue;
    }
    const QString caption = QString::fromUtf16(kFixedGroupDefs[g].Caption);
    // Money is converted from the tax mode of the period, taxType, to the one the form shows,
    // TaxType; the two names differ only in the first letter. Head counts are written as they are.
    if (kFixedGroupDefs[g].Money)
      grid->SetCells(col, row,
                     Whole(PriceForTaxMode(taxType, TaxType, sheet->GetCurrency(caption), taxRate).ToExtended()));
    else
      grid->SetCells(col, row, Whole(sheet->GetInteger(caption)));
  }
  if (!sheet) return false;
  const QList<const TLargeCategoryAnalyzeItem*> items = AnalysisItems();
  // The item's caption with "比率" added is the key in the score sheet, the same text WriteLayout
  // puts in column 0. The sheet's text is taken unchanged.
  for (int i = 0; i < items.size(); ++i)
    grid->SetCells(col, kItemFirstRow + 3 * i + rowOffset, sheet->GetText(items[i]->GetCaption() + QStringLiteral("比率")));
  return true;
}

void TFormCompareLastYear::FillRatios(TStringGrid* grid, int col, bool both) {
  // Walks the ratio rows 3, 6, 9 and so on. When one of the two years has no sheet, the fixed
  // groups get "-" and the item groups stay blank, as FillMonthCells leaves them.
  for (int row = 3; row < grid->RowCount(); row += 3) {
    if (both)
      SetRatioCell(grid, col, row);
    else if (row < kItemFirstRow)
      grid->SetCells(col, row, kNoFigure);
  }
}

void TFormCompareLastYear::ShowCompareTable() {
  TStringGrid* grid = GridData;
  // Clears the grid and writes the captions first; the month cells, the ratios and the total
  // column all rely on this row layout.
  WriteLayout(grid);
  grid->SetColCount(3);
  QChart* chart = Chart();
  ResetTransitionChart(chart);
  Series1 = new QLineSeries;
  Series2 = new QLineSeries;
  Series3 = new QBarSet(QString());
  Series4 = new QBarSet(QString());
  FChartMonths.clear();

  int col = 2;
  // The map sorts by month number, not by date: November to February is plotted as 1, 2, 11, 12,
  // while the table keeps calendar order. A new entry starts with four zeros, so a month without a
  // sheet is plotted as 0.
  std::map<int, std::array<double, 4>> points;  // month number -> this/last customers, this/last sales
  // If the start lies after the end, no month column is written and col stays 2, so the total
  // takes the first data column and the grid keeps its three columns.
  if (StartOfTheMonth(TransitionStartMonth) <= TransitionEndMonth) {
    const int year = YearOf(TransitionStartMonth);
    grid->SetCells(0, 0, QString::number(year) + QStringLiteral("年"));
    Series1->setName(QStringLiteral("総客数(%1年)").arg(year));
    Series3->setLabel(QStringLiteral("技術売上(%1年)").arg(year));
    Series2->setName(QStringLiteral("総客数(%1年)").arg(year - 1));
    Series4->setLabel(QStringLiteral("技術売上(%1年)").arg(year - 1));
    for (TDateTime m = StartOfTheMonth(TransitionStartMonth); m <= TransitionEndMonth; m = IncMonth(m, 1), ++col) {
      // Keeps one column in reserve beyond the current month, so the total has a place after the
      // loop. Twelve months take columns 2 to 13, the total goes to 14, and the grid ends with 15
      // columns.
      if (grid->ColCount() <= col + 1) grid->SetColCount(col + 2);
      const int month = MonthOf(m);
      grid->SetCells(col, 0, QString::number(month) + QStringLiteral("月"));
      auto& point = points[month];
      uint8_t taxType = 0;
      double taxRate = 0;
      // The tax mode and rate are looked up month by month, and again for the month a year before,
      // because they can differ between the periods; one rate for the whole range would convert
      // some months wrongly.
      LookUpPeriodTax(StartShopID, EndShopID, m, MonthEnd(m), 0, taxType, taxRate);
      const TVesmarScore* now = ThisYearScores.FindByID(EncodeYearMonth(YearOf(m), month));
      const bool hasNow = FillMonthCells(grid, col, 0, now, taxType, taxRate);
      if (hasNow) {
        point[0] = now->GetInteger(QStringLiteral("総客数"));
        // Row 19 is this year's "技術売上": group 6, so 1 + 3 * 6; row 20 below is last year's.
        // Reading the cell instead of the sheet gives the graph the amount after tax conversion,
        // as the table shows it.
        point[2] = CellToFloat(grid->Cells(col, 19));
      }
      const TDateTime before = IncYear(m, -1);
      LookUpPeriodTax(StartShopID, EndShopID, before, MonthEnd(before), 0, taxType, taxRate);
      const TVesmarScore* then = LastYearScores.FindByID(EncodeYearMonth(YearOf(before), month));
      const bool hasThen = FillMonthCells(grid, col, 1, then, taxType, taxRate);
      if (hasThen) {
        point[1] = then->GetInteger(QStringLiteral("総客数"));
        point[3] = CellToFloat(grid->Cells(col, 20));
      }
      // Needs both year rows of the column written, since the ratio is computed from their texts.
      FillRatios(grid, col, hasNow && hasThen);
    }
  }
  grid->SetCells(col, 0, QStringLiteral("合計"));
  // Sums the columns before col, so it must run after the last month is filled.
  SetTotalColumn(col);
  grid->SetColCount(std::max(col + 1, 3));
  grid->SetFixedCols(2);
  grid->SetDefaultColWidth(64);
  AutoSizeGridColumns(grid, 64, false, -1, 0);
  // Runs after the general sizing so that the widths set here for the two fixed columns are the
  // ones that stand.
  SizeFixedColumns(grid);
  grid->SetScrollBars(ssBoth);
  grid->setVisible(true);
  // Set before FillFieldList is called below, because ApplyVisibleFields skips a grid that is not
  // marked as filled.
  FDataFilled = true;

  // The graph: the points by month number, bars on the left axis, lines on the right.
  QStringList labels;
  double topSales = 0, topCustomers = 0;
  int x = 0;
  // x is the position on the category axis, not the month number, so the labels, the line points
  // and the bar values must be appended together, one of each per month.
  for (const auto& [month, p] : points) {
    FChartMonths << month;
    labels << QString::number(month);
    Series1->append(x, p[0]);
    Series2->append(x, p[1]);
    Series3->append(p[2]);
    Series4->append(p[3]);
    topCustomers = std::max({topCustomers, p[0], p[1]});
    topSales = std::max({topSales, p[2], p[3]});
    ++x;
  }
  Series3->setColor(ToQColor(0x0080FF));
  Series4->setColor(ToQColor(0x80FF80));
  auto* bars = new QBarSeries;
  bars->append(Series3);
  bars->append(Series4);
  bars->setLabelsVisible(true);
  Series1->setPen(QPen(Qt::red, 2));
  Series2->setPen(QPen(Qt::green, 2));
  const TMonthChartAxes axes =
      AddMonthChartAxes(chart, labels, QStringLiteral("売上"), QStringLiteral("人数"), QStringLiteral("月"));
  QBarCategoryAxis* axisX = axes.Months;
  QValueAxis *left = axes.Left, *right = axes.Right;
  // Leaves a tenth of headroom: a top of 250,000 gives an axis up to 275,000. The minimum of 1
  // keeps the range from collapsing to zero when there are no figures.
  left->setRange(0, std::max(topSales * 1.1, 1.0));
  right->setRange(0, std::max(topCustomers * 1.1, 1.0));
  // A series has to belong to the chart before an axis can be attached to it, hence the order here
  // and in the loop below.
  chart->addSeries(bars);
  bars->attachAxis(axisX);
  bars->attachAxis(left);
  for (QLineSeries* s : {Series1, Series2}) {
    chart->addSeries(s);
    s->attachAxis(axisX);
    s->attachAxis(right);
  }
  FillFieldList();
  grid->InvalidateGrid();
}

// Works on the two texts above the ratio row. 120 against 100 gives "120.0%" with mark 1, drawn
// blue; 90 against 100 gives "90.0%" with mark 0, drawn red; equal figures count as 1. A last year
// of zero, or one shown as "-", gives "-" and clears the mark, which also avoids dividing by zero.
void TFormCompareLastYear::SetRatioCell(TStringGrid* grid, int col, int row) {
  const double last = CellToFloat(grid->Cells(col, row - 1));
  const double now = CellToFloat(grid->Cells(col, row - 2));
  if (last == 0) {
    grid->SetCells(col, row, kNoFigure);
    grid->SetObjects(col, row, nullptr);
    return;
  }
  grid->SetCells(col, row, Percent(now / last * 100));
  grid->SetObjects(col, row, MarkValue(last <= now ? 1 : 0));
}

void TFormCompareLastYear::SetTotalColumn(int col) {
  TStringGrid* grid = GridData;
  // Rows are taken from top to bottom, so the totals of this year and last year already stand in
  // the column when the ratio row below them is reached.
  for (int row = 1; row < grid->RowCount(); ++row) {
    if (row % 3 != 0) {
      double sum = 0;
      int filled = 0;
      for (int c = 2; c < col; ++c) {
        const double value = CellToFloat(grid->Cells(c, row));
        sum += value;
        // Counts the months with a positive figure, to be the divisor of the averages. "客単価" and
        // the item shares can't be summed: 5,000, "-" and 7,000 give 12,000 / 2 = 6,000, not 4,000
        // over three months.
        if (value > 0) ++filled;
      }
      // Rows below 37 hold counts and amounts and get the sum, which is 0 for no figures. Rows 37
      // and 38 get the mean as a whole number, the item rows the mean as a percentage; both show
      // "-" when no month has a figure.
      if (row < kAverageRow)
        grid->SetCells(col, row, Whole(sum));
      else if (filled == 0)
        grid->SetCells(col, row, kNoFigure);
      else if (row < kItemFirstRow)
        grid->SetCells(col, row, Whole(sum / filled));
      else
        grid->SetCells(col, row, Percent(sum / filled));
      continue;
    }
    const double now = CellToFloat(grid->Cells(col, row - 2));
    const double last = CellToFloat(grid->Cells(col, row - 1));
    // The total's ratio is taken from the two totals, not averaged from the monthly ratios, so big
    // months weigh more than small ones.
    grid->SetCells(col, row, last > 0 ? Percent(now / last * 100) : kNoFigure);
    grid->SetObjects(col, row, MarkValue(last <= now ? 1 : 0));
  }
}

// Turns a displayed figure back into a number by removing thousands commas, yen signs in their
// several forms and the percent sign: "1,234" gives 1234 and "12.5%" gives 12.5. A blank, "-" or
// other text gives 0, so callers can't tell a missing figure from a real zero.
double TFormCompareLastYear::CellToFloat(const QString& text) {
  QString plain = text;
  for (const QChar c : {QChar(u','), QChar(u'\\'), QChar(u'%'), QChar(0x00A5), QChar(0xFFE5)}) plain.remove(c);
  bool ok = false;
  const double value = plain.trimmed().toDouble(&ok);
  return ok ? value : 0;
}

// ---- the shop list ----------------------------------------------------------------------------

void TFormCompareLastYear::MonthPicked(TDateTime firstDay) {
  TFormCustomTransition::MonthPicked(firstDay);
  SetShopListMonth(firstDay);
}

void TFormCompareLastYear::ButtonMonthClick() {
  ShowMonthPopup(ButtonMonth, YearOf(ShopListMonth));
}

void TFormCompareLastYear::SetShopListMonth(TDateTime date) {
  // Brought to the first of the month, because the coverage test and the score lookup in
  // LoadShopList work from that day.
  ShopListMonth = StartOfTheMonth(date);
  ButtonMonth->SetCaption(MonthButtonText(ShopListMonth));
  LoadShopList();
}

void TFormCompareLastYear::LoadShopList() {
  TAnalyzeWaitCursor cursor;
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  const TDateTime month = ShopListMonth, monthEnd = MonthEnd(month);
  // The month must lie inside the range the work tables were last built for. With April 2023 to
  // March 2024 built, January 2024 is covered and April 2024 is not. A start of 0 means nothing
  // has been built yet.
  const bool covered = LoadedStartMonth > 0 && month >= StartOfTheMonth(LoadedStartMonth) && month <= MonthEnd(LoadedEndMonth);
  if (!covered) {
    dm->MakeMonthWorkTables(month, ComboSexuality->currentIndex());
    // The tables now stand for this one month, so the noted range shrinks to it and picking
    // another month builds them anew.
    LoadedStartMonth = month;
    LoadedEndMonth = monthEnd;
  }
  const TDateTime before = IncYear(month, -1);
  int column = 2;
  if (ShopList)
    for (const TShop* shop : *ShopList) {
      // A disabled shop is skipped without advancing the column, so the shops shown stand side by
      // side without gaps.
      if (!shop->GetEnabled()) continue;
      dm->LoadScores(shop->ID(), shop->ID(), month, monthEnd, -1, &ThisYearScores);
      dm->LoadScores(shop->ID(), shop->ID(), before, MonthEnd(before), -1, &LastYearScores);
      // The two lists are used again for the next shop, so this column has to be written before
      // the loop goes on. The -1 above stands for no particular staff member, as in
      // LoadTransitionData.
      FillShopColumn(column, &ThisYearScores, &LastYearScores, shop, month);
      ++column;
    }
  if (column == 2) {
    // No enabled shop: the captions only, with one empty column.
    WriteLayout(GridShop);
    GridShop->SetCells(0, 0, MonthButtonText(month));
  }
  // column is one past the last shop and so equals the column count: four shops take columns 2 to
  // 5 and leave it at 6. This also cuts off columns left from a longer earlier list.
  GridShop->SetColCount(std::max(column, 3));
  GridShop->SetFixedCols(2);
  GridShop->SetDefaultColWidth(64);
  // Each shop column as wide as its caption (and its widest figure) with two blanks.
  AutoSizeGridColumns(GridShop, 64, false, -1, 0);
  SizeFixedColumns(GridShop);
  GridShop->SetScrollBars(ssBoth);
  GridShop->setVisible(true);
  // Has to precede ApplyVisibleFields, which would otherwise leave this grid's rows as they are.
  FShopFilled = true;
  ApplyVisibleFields();
  UpdateTitle();
  GridShop->InvalidateGrid();
}

void TFormCompareLastYear::FillShopColumn(int column, TVesmarScoreList* thisYear, TVesmarScoreList* lastYear,
                                          const TShop* shop, TDateTime month) {
  TStringGrid* grid = GridShop;
  // The first shop column also resets the grid and writes captions and month, so a reload has to
  // start at column 2; starting further right would keep the old content.
  if (column == 2) {
    WriteLayout(grid);
    grid->SetCells(0, 0, MonthButtonText(month));
  }
  if (grid->ColCount() <= column) grid->SetColCount(column + 1);
  grid->SetCells(column, 0, shop->GetCaption());
  uint8_t taxType = 0;
  double taxRate = 0;
  // Each shop is converted with its own tax mode and rate, looked up for the month and again for
  // the same month a year before.
  LookUpPeriodTax(shop->ID(), shop->ID(), month, MonthEnd(month), 0, taxType, taxRate);
  const bool hasNow =
      FillMonthCells(grid, column, 0, thisYear->FindByID(EncodeYearMonth(YearOf(month), MonthOf(month))), taxType, taxRate);
  const TDateTime before = IncYear(month, -1);
  LookUpPeriodTax(shop->ID(), shop->ID(), before, MonthEnd(before), 0, taxType, taxRate);
  const bool hasThen = FillMonthCells(grid, column, 1, lastYear->FindByID(EncodeYearMonth(YearOf(before), MonthOf(before))),
                                      taxType, taxRate);
  FillRatios(grid, column, hasNow && hasThen);
}

// ---- the item panel -----------------------------------------------------------------------------

void TFormCompareLastYear::SetFieldsPanelWidth(int width) {
  // The width is kept in a field because ButtonSelectFieldsClick decides from it whether to open
  // or close; 0 hides the panel.
  FFieldsWidth = width;
  PanelFields1->setFixedWidth(std::max(width, 0));
  PanelFields1->setVisible(width > 0);
}

// Toggles the panel: a width of 4 or less counts as closed and opens it to FieldsPanelWidth.
void TFormCompareLastYear::ButtonSelectFieldsClick() { SetFieldsPanelWidth(FFieldsWidth <= 4 ? FieldsPanelWidth : 0); }

void TFormCompareLastYear::ButtonCloseFields1Click() { SetFieldsPanelWidth(0); }

void TFormCompareLastYear::CLBox1ClickCheck() { ApplyVisibleFields(); }

void TFormCompareLastYear::FillFieldList() {
  // The setting lists the first rows of the groups shown, such as "1,4,40". An empty setting, or
  // no environment, means that all groups are shown.
  const QStringList stored = Environment ? Environment->CompareLastYear.VisibleFields.split(u',', Qt::SkipEmptyParts)
                                         : QStringList();
  {
    // Without the block, setting up an entry would emit itemChanged, and the handler would apply
    // and save a list that is still half filled.
    const QSignalBlocker block(CLBox1);
    CLBox1->clear();
    for (int row = 1; row < GridData->RowCount(); row += 3) {
      auto* entry = new QListWidgetItem(GridData->Cells(0, row), CLBox1);
      // The entry carries its group's first row, by which ApplyVisibleRows finds the rows and
      // SaveVisibleFields writes the setting; its position in the list is not used for that.
      entry->setData(Qt::UserRole, row);
      entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
      const bool shown = stored.isEmpty() || stored.contains(QString::number(row));
      entry->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
  }
  ApplyVisibleFields();
}

void TFormCompareLastYear::ApplyVisibleFields() {
  // GridData and GridShop share the row layout of WriteLayout, so one item list serves both.
  if (FDataFilled) ApplyVisibleRows(GridData);
  if (FShopFilled) ApplyVisibleRows(GridShop);
}

void TFormCompareLastYear::ApplyVisibleRows(TStringGrid* grid) {
  for (int i = 0; i < CLBox1->count(); ++i) {
    const QListWidgetItem* entry = CLBox1->item(i);
    const int first = entry->data(Qt::UserRole).toInt();
    // A height of -1 hides a row, and PaintCell skips rows lower than 1. The three rows of a group
    // are switched together, so a ratio isn't left without its figures.
    const int height = entry->checkState() == Qt::Checked ? grid->DefaultRowHeight() : -1;
    for (int r = first; r < first + 3 && r < grid->RowCount(); ++r) grid->SetRowHeights(r, height);
  }
  grid->InvalidateGrid();
  // The choice is stored whenever it is applied to a grid, after a load as well as after a click.
  SaveVisibleFields();
}

void TFormCompareLastYear::SaveVisibleFields() {
  if (!Environment) return;
  QStringList rows;
  for (int i = 0; i < CLBox1->count(); ++i)
    if (CLBox1->item(i)->checkState() == Qt::Checked) rows << QString::number(CLBox1->item(i)->data(Qt::UserRole).toInt());
  Environment->CompareLastYear.VisibleFields = rows.join(u',');
  SaveCompareLastYearEnv(Environment->CompareLastYear);
}

// ---- drawing, print and export -------------------------------------------------------------------

void TFormCompareLastYear::PaintCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect, int state) {
  // Hidden rows and columns are left out before any text is measured or drawn.
  if (grid->RowHeights(row) < 1 || grid->ColWidths(col) < 1) return;
  // The selection colour is limited to data cells; captions and the header keep their own colours.
  const bool selected = (state & gdSelected) != 0 && col >= 2 && row >= 1;
  const TCompareCellLook look = CompareCellLook(grid, col, row, selected, false);
  QRect cell = rect;
  // The second and third rows of a group read as one caption cell with the first.
  if (col == 0 && row > 0 && grid->Cells(0, row).isEmpty()) cell.adjust(0, -2, 0, 0);
  canvas.save();
  // Set from the enlarged cell, so the two pixels gained above are painted too and cover the line
  // to the caption row.
  canvas.setClipRect(cell);
  canvas.fillRect(cell, ToQColor(look.Background));
  canvas.setPen(ToQColor(look.Font));
  canvas.setFont(grid->font());
  const QString text = grid->Cells(col, row);
  const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
  if (look.Align == 0)
    canvas.drawText(cell, flags | Qt::AlignLeft, u' ' + text);
  else if (look.Align == 1)
    canvas.drawText(cell, flags | Qt::AlignHCenter, text);
  else
    canvas.drawText(cell, flags | Qt::AlignRight, text + u' ');
  canvas.restore();
}

void TFormCompareLastYear::PrintCellStyle(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
  // Asks for the paper look, so the cell selected on screen is not highlighted in print.
  const TCompareCellLook look = CompareCellLook(grid, col, row, false, true);
  param.Color = look.Background;
  param.HorzAlign = look.Align;
  if (col == 0 && row > 0 && grid->Cells(0, row).isEmpty()) param.ExpandRect(0, 2, 0, 0);
  // The font colour travels through the canvas pen, while background and alignment go through
  // param.
  canvas.setPen(ToQColor(look.Font));
}

void TFormCompareLastYear::PrintChart(QPainter& canvas, const QRect& page, const QString& title) {
  // The chart laid out at the page's size for the drawing (also when its sheet was never
  // shown), then given back its screen size.
  QChart* chart = Chart();
  const QRectF screen = chart->geometry();
  const auto layOut = [chart](const QRectF& rect) {
    chart->setGeometry(rect);
    // Carries out the new layout at once. Otherwise it would wait for the event loop, and render
    // below would still draw the chart at its old size.
    if (chart->layout()) chart->layout()->activate();
  };
  layOut(QRectF(QPointF(0, 0), QSizeF(page.size())));
  chart->scene()->render(&canvas, QRectF(page), QRectF(QPointF(0, 0), QSizeF(page.size())), Qt::IgnoreAspectRatio);
  layOut(screen);
  // The title is drawn after the chart so that the chart's background doesn't cover it.
  canvas.setPen(Qt::black);
  canvas.drawText(page, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
  ChartCompareLastYear->viewport()->update();
}

void TFormCompareLastYear::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTransition::PrintReport(Sender, Param);
  TVesmarGridPrinter printer(&Sender->Printer().Printer());
  printer.ResetLayout();
  printer.Title = Title();
  printer.SetOrientation(Param->Orientation);
  QWidget* sheet = PageCompareLastYear->currentWidget();
  if (sheet == SheetGraph) {
    // PrintChart draws the title on the page itself, so the printer's own title is turned off to
    // avoid printing it twice.
    printer.ShowTitle = false;
    // The page takes the chart's size on screen but at least 800 by 560, so a graph whose sheet
    // was not yet laid out still prints at a usable size.
    printer.SetContentSize(std::max(ChartCompareLastYear->width(), 800), std::max(ChartCompareLastYear->height(), 560));
    const QString title = printer.Title;
    // The title is captured by value and the form by pointer; the callback is run by Preview or
    // Print below, while this method's printer still exists.
    printer.OnDrawPage = [this, title](TVesmarPrinter* p, QPainter& canvas) {
      canvas.setFont(ScreenPixelFont(p->TitleFont));
      PrintChart(canvas, QRect(0, 0, p->ContentWidth, p->ContentHeight), title);
    };
  } else {
    printer.OnDrawCell = [this](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
      PrintCellStyle(grid, canvas, col, row, param);
    };
    printer.SetGrid(sheet == SheetShop ? GridShop : GridData);
  }
  if (Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

void TFormCompareLastYear::ExportCSV(const QString& fileName) {
  // With the graph in front, the comparison table behind it is exported.
  ExportTransitionGrid(PageCompareLastYear->currentWidget() == SheetShop ? GridShop : GridData, fileName);
}

// ---- handlers -----------------------------------------------------------------------------------

void TFormCompareLastYear::ComboShopChange() {
  TFormCustomTransition::ComboShopChange();
  PageMain->setFocus();
}

void TFormCompareLastYear::ComboStaffChange() {
  TFormCustomTransition::ComboStaffChange();
  PageMain->setFocus();
}

void TFormCompareLastYear::ComboSexualityChange() { LoadData(); }

void TFormCompareLastYear::PageCompareLastYearChange() {
  const bool shop = PageCompareLastYear->currentWidget() == SheetShop;
  // The shop list has a month of its own and covers the enabled shops, so the month range is
  // swapped for the month button, and the shop and staff selectors are disabled there.
  PanelMonth->setVisible(shop);
  PanelTransitionTerm->setVisible(!shop);
  PanelOffice->setEnabled(!shop);
  PanelStaff->setEnabled(!shop);
  if (Initializing || Creating()) return;
  // The first visit loads the previous month: in May 2024 the list opens with April 2024. That
  // load sets the title itself; later visits keep the loaded list and just refresh the title.
  if (shop && !FShopFilled)
    SetShopListMonth(IncMonth(StartOfTheMonth(Date()), -1));
  else
    UpdateTitle();
}

TFormCompareLastYear* GetFormCompareLastYear() {
  // The guarded pointer turns null when the page is destroyed, so the next call creates a new page
  // instead of returning a dangling pointer.
  static QPointer<TFormCompareLastYear> page;
  if (!page) page = CreateChildPage<TFormCompareLastYear>();
  return page;
}
