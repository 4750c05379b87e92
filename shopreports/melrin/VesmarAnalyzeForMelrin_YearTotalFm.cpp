/*
 * Shows yearly figures per shop or per staff member, always for the twelve months that end with
 * the month of EndDate. TermChanged has the data module build the result tables and then lets the
 * base go on; LoadData only reads one of them, chosen by the current tab. A change of tab or shop
 * therefore rereads without a new build. Tax conversion happens while reading, record by record,
 * so the stored tables keep their amounts and another tax display can be applied to them at any
 * time. Screen, printout and CSV file share the one grid.
 */
#include "shopreports/melrin/VesmarAnalyzeForMelrin_YearTotalFm.h"

#include "core/model/TaxRules.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QFontMetrics>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order is tied to the column numbers that LoadData writes to; moving a heading means moving
// its SetCells call as well.
const char* const kYearHeadings[] = {"ID",     "店舗名",         "技術売上",           "店販売上",
                                     "総売上", "動員数",         "有効カルテ枚数",     "固定有効カルテ枚数",
                                     "回転率", "LTV(技術)",      "LTV(店販)",          "LTV(総売)"};
// Must equal the number of headings above, since InitControls reads that many entries from the
// array.
constexpr int kYearCols = 12;

// "2024年3月1日".
QString YearTotalDay(TDateTime date) {
  return QStringLiteral("%1年%2月%3日").arg(YearOf(date)).arg(MonthOf(date)).arg(DayOf(date));
}

}  // namespace

TFormAnalyzeForMelrin_YearTotal::TFormAnalyzeForMelrin_YearTotal(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForMelrin_YearTotal"));
  SetCaption(QStringLiteral("年間集計表"));
  auto* layout = qobject_cast<QVBoxLayout*>(ClientArea->layout());
  // A widget can hold only one layout, so an existing one is reused and a new one is made only
  // when there is none or it is of another kind.
  if (!layout) {
    layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  auto* area = new QWidget(ClientArea);
  area->setObjectName(QStringLiteral("PanelTabsData"));
  auto* inner = new QVBoxLayout(area);
  inner->setContentsMargins(4, 4, 4, 4);
  inner->setSpacing(0);
  TabsData = new QTabBar(area);
  TabsData->setObjectName(QStringLiteral("TabsData"));
  TabsData->addTab(QStringLiteral("店舗一覧"));
  TabsData->addTab(QStringLiteral("スタッフ一覧"));
  TabsData->setCurrentIndex(0);
  TabsData->setExpanding(false);
  inner->addWidget(TabsData);
  layout->addWidget(area);
  GridData = MakeSheetGrid(area, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  // The name column is coloured by the selected row, so a new selection has to repaint the old and
  // the new row.
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->InvalidateGrid(); };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  // Connected last: adding the first tab already changes the current index, and a load at that
  // point would meet a GridData that does not exist yet.
  connect(TabsData, &QTabBar::currentChanged, this, [this](int) { TabsDataChange(); });
}

void TFormAnalyzeForMelrin_YearTotal::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // Held true for the rest of this method, so a load set off by the settings below stops before it
  // reads a table. On leaving, the earlier value comes back, whatever it was.
  QScopedValueRollback<bool> initializing(Initializing, true);
  SetTermMode(1);
  GridData->SetColCount(kYearCols);
  GridData->SetRowCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(2);
  for (int c = 0; c < kYearCols; ++c) GridData->SetCells(c, 0, QString::fromUtf8(kYearHeadings[c]));
  GridData->SetDefaultColWidth(80);
  GridData->SetColWidths(0, 32);
  GridData->SetColWidths(1, 100);
  GridData->SetColWidths(6, 108);
  GridData->SetColWidths(7, 108);
  // A heading wider than its column (the fonts of this platform) widens the column to it.
  const QFontMetrics metrics(GridData->font());
  // A heading 90 pixels wide in an 80 pixel column gives 98; one of 60 pixels leaves the column at
  // 80. ID and name keep their set widths.
  for (int c = 2; c < kYearCols; ++c)
    GridData->SetColWidths(c, std::max(GridData->ColWidths(c), metrics.horizontalAdvance(GridData->Cells(c, 0)) + 8));
  PanelOffice->hide();
}

void TFormAnalyzeForMelrin_YearTotal::TermChanged() {
  {
    // The build runs before the base's load: it says that it is working once past a second.
    TAnalyzeSlowLoadWait wait(1.0);
    TAnalyzeWaitCursor cursor;
    // Going back 11 months from the first of the end month gives twelve months including that one:
    // an EndDate in March 2024 starts the range on 1 April 2023.
    GetDModuleOriginal()->BuildYearTotals(IncMonth(StartOfTheMonth(EndDate), -11), EndDate);
  }
  TFormCustomTermAnalyze::TermChanged();
}

// Converts between the two tax types using the record's own rate. At a rate of 0.10, 1,000 held as
// type 1 becomes 1,100 for display 2, and 1,100 held as type 2 becomes 1,000 for display 1. A
// record of any other type is returned unchanged.
Currency TFormAnalyzeForMelrin_YearTotal::ConvertYearAmount(int taxType, double taxRate, int displayType,
                                                            Currency amount) {
  // No display chosen: the amounts as the slips hold them.
  if (displayType == 0 || taxType == displayType) return amount;
  if (taxType == 1) return amount * (1.0 + taxRate);
  if (taxType == 2) return amount / (1.0 + taxRate);
  return amount;
}

void TFormAnalyzeForMelrin_YearTotal::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  // Old texts are cleared first because an empty table writes no row at all, and the one row kept
  // below the heading would otherwise still show the previous figures.
  for (int c = 0; c < GridData->ColCount(); ++c)
    for (int r = 1; r < GridData->RowCount(); ++r) {
      GridData->SetCells(c, r, QString());
      GridData->SetObjects(c, r, nullptr);
    }
  TTable& table = GetDModuleOriginal()->TableTool;
  TDataSetCloser closer(table);
  // TableTool belongs to the shared data module and may still be open on another table; it has to
  // be closed before its name is changed.
  table.Close();
  table.SetTableName(TabsData->currentIndex() == 1 ? QStringLiteral("~Melrin_YearTotal_S.db")
                                                   : QStringLiteral("~Melrin_YearTotal.db"));
  table.Open();
  const auto field = [&table](const char* name) -> TField& { return table.FieldByName(QString::fromLatin1(name)); };
  const QString money = QStringLiteral(",0");
  int row = 1;
  for (; !table.Eof(); table.Next(), ++row) {
    if (row >= GridData->RowCount()) GridData->SetRowCount(row + 1);
    const int taxType = field("TaxType").AsInteger();
    const double taxRate = field("TaxRate").AsFloat();
    // Type and rate are read anew for each record, so rows with different tax types or rates can
    // stand in one list.
    const auto converted = [&](const char* name) {
      return ConvertYearAmount(taxType, taxRate, TaxType, field(name).AsCurrency());
    };
    // The total is converted from its own field, not added up from the two converted parts.
    const Currency tech = converted("TechSales"), item = converted("ItemSales"), total = converted("TotalSales");
    const int count = field("Cnt").AsInteger();
    const int carteAll = field("CarteAll").AsInteger();
    GridData->SetCells(0, row, QString::number(field("ID").AsInteger()));
    GridData->SetCells(1, row, field("Name").AsString());
    GridData->SetCells(2, row, FormatCurr(money, tech));
    GridData->SetCells(3, row, FormatCurr(money, item));
    GridData->SetCells(4, row, FormatCurr(money, total));
    GridData->SetCells(5, row, FormatFloat(money, double(count)));
    GridData->SetCells(6, row, FormatFloat(money, double(carteAll)));
    GridData->SetCells(7, row, FormatFloat(money, double(field("CarteFixed").AsInteger())));
    // The last four columns divide by the carte count, so a count of 0 shows "-" instead. With 300
    // visits, 200 cartes and total sales of 1,200,000, the rate is 1.50 and the last column 6,000.
    if (carteAll > 0) {
      GridData->SetCells(8, row, FormatFloat(QStringLiteral("0.00"), double(count) / carteAll));
      GridData->SetCells(9, row, FormatCurr(money, tech / double(carteAll)));
      GridData->SetCells(10, row, FormatCurr(money, item / double(carteAll)));
      GridData->SetCells(11, row, FormatCurr(money, total / double(carteAll)));
    } else {
      for (int c = 8; c <= 11; ++c) GridData->SetCells(c, row, QStringLiteral("-"));
    }
  }
  // After the loop, row is one past the last record: 5 records leave 6, which is the heading plus
  // 5 rows. This also drops rows left from a longer list. With no records row is 1, and the
  // minimum of 2 keeps a blank row under the fixed heading.
  GridData->SetRowCount(std::max(2, row));
  GridData->InvalidateGrid();
}

void TFormAnalyzeForMelrin_YearTotal::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormAnalyzeForMelrin_YearTotal::UpdateTitle() {
  // Repeats the start calculation of TermChanged, so the two must change together. For March 2024
  // the range reads "2023年4月1日～2024年3月31日".
  QString title = QStringLiteral("  ") + AnalyzeMonthText(EndDate) + QStringLiteral("の成績(") +
                  YearTotalDay(IncMonth(StartOfTheMonth(EndDate), -11)) + QStringLiteral("～") +
                  YearTotalDay(EndOfTheMonth(EndDate)) + u')';
  if (TaxType != 0) title += u'[' + GetTaxTypeName(TaxType, 1) + u']';
  SetTitle(title);
}

void TFormAnalyzeForMelrin_YearTotal::TabsDataChange() { RunLoadData(); }

// Only the name cells below the heading are drawn here; the rest go to the shared painter.
void TFormAnalyzeForMelrin_YearTotal::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  if (col == 1 && row >= 1) {
    // The name column wears the first column's colour.
    const TColor back = row == GridData->Row() ? clSheetSelected : clSheetFirstCol;
    DrawSheetCell(canvas, rect, GridData->Cells(col, row), back, 0);
    return;
  }
  PaintTermSheetCell(GridData, canvas, col, row, rect);
}

// The shared routine sets all parameters first and the name column's colour then replaces its
// choice, so the order cannot be swapped. Unlike on screen, the selected row gets no colour of its
// own in this column.
void TFormAnalyzeForMelrin_YearTotal::GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row,
                                                        TCellParam& param) {
  TermSheetPrintColor(grid, canvas, col, row, param);
  if (col == 1 && row >= 1) param.Color = clSheetFirstCol;
}

void TFormAnalyzeForMelrin_YearTotal::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData,
                  [this](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
                    GetPrintCellParam(grid, canvas, col, row, param);
                  });
}

void TFormAnalyzeForMelrin_YearTotal::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormAnalyzeForMelrin_YearTotal* GetFormAnalyzeForMelrin_YearTotal() {
  static QPointer<TFormAnalyzeForMelrin_YearTotal> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForMelrin_YearTotal>();
  return page;
}
