/*
 * Shows two lists from the prepaid card table: the sales of the chosen period with their total,
 * and the cards whose Status is 0 with what is left on them. The tab in front decides which list
 * is loaded, printed and exported. Each list is read completely into memory, and only then is its
 * grid sized and filled. A press on a header cell changes that list's sort fields and loads again,
 * so the ordering is done by the query and not in the grid. The painting reads the same sort
 * fields to mark the sorted column.
 */
#include "analyses/pages/VesmarPrepaidSummaryFm.h"

#include "analyses/pages/VesmarPrepaidSummaryPrintFm.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr TColor kPrepaidSortHeader = 0x800000;  // navy
// A last use at or below this day serial is none.
constexpr double kPrepaidNeverUsed = 15;

QString PrepaidDay(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), date); }
QString PrepaidNumber(double value) { return FormatFloat(QStringLiteral(",0"), value); }

// The list's statement with the shop range and, for the sales list, the period.
void OpenPrepaidQuery(TQuery& q, const QString& sql, int startShopID, int endShopID, bool period, TDateTime start,
                      TDateTime end) {
  // Closed first, because the query object is shared by both lists and may still be open with the
  // other statement.
  q.Close();
  q.SetSQLText(sql);
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
  // The statement of the valid cards has no START and END, so these are set for the sales list
  // only.
  if (period) {
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
  }
  q.Open();
}

TStringGrid* PrepaidGrid(QWidget* sheet, const char* name) {
  TStringGrid* grid = MakeAnalyzeGrid(sheet, name, false);
  grid->SetFixedCols(0);
  RepaintAnalyzeGridOnScroll(grid);
  // The sheet must already have its layout, which is why the constructor makes the layouts before
  // the grids.
  sheet->layout()->addWidget(grid);
  return grid;
}

void PrepaidColumns(TStringGrid* grid, std::initializer_list<int> widths, const QStringList& captions) {
  // The rows of the last load go first: rows added again come empty.
  grid->SetTopRow(1);
  grid->SetRowCount(2);
  ClearAnalyzeGrid(grid);
  grid->SetColCount(static_cast<int>(widths.size()));
  grid->SetFixedCols(0);
  int c = 0;
  for (int w : widths) {
    // Setting the designed widths on each load also undoes the last fitting, so a column widened
    // for a long name can become narrow again.
    grid->SetColWidths(c, w);
    // value returns an empty text past the end of the list, so too few captions leave blank
    // headers.
    grid->SetCells(c, 0, captions.value(c));
    ++c;
  }
}

// Names and amounts shown whole: the designed width is the least.
void FitPrepaidColumns(TStringGrid* grid, std::initializer_list<int> columns) {
  // The current width is passed as the minimum, so this has to run after PrepaidColumns has set
  // the designed widths.
  for (int c : columns) FitColumnToTexts(grid, c, grid->ColWidths(c), 300);
}

}  // namespace

TFormPrepaidSummary::TFormPrepaidSummary(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormPrepaidSummary"));
  SetCaption(QStringLiteral("プリペイド集計"));
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetSales = new QWidget;
  SheetSales->setObjectName(QStringLiteral("SheetSales"));
  SheetValid = new QWidget;
  SheetValid->setObjectName(QStringLiteral("SheetValid"));
  for (QWidget* sheet : {SheetSales, SheetValid}) new QVBoxLayout(sheet);
  PageMain->addTab(SheetSales, QStringLiteral("  プリペイド販売集計  "));
  PageMain->addTab(SheetValid, QStringLiteral("  有効なプリペイドカードの一覧  "));
  GridPrepaid = PrepaidGrid(SheetSales, "GridPrepaid");
  GridEnabledPrepaid = PrepaidGrid(SheetValid, "GridEnabledPrepaid");
  for (TStringGrid* grid : {GridPrepaid, GridEnabledPrepaid}) {
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      PaintCell(grid, canvas, col, row, rect);
    };
    // A press on a header cell sorts; one on a data row selects it (the shared handler).
    TCustomGrid::TMouseEvent select = grid->OnMouseDown;
    grid->OnMouseDown = [this, grid, select](QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                             int x, int y) {
      int col = -1, row = -1;
      // Only the left button sorts. A header press returns before the shared handler, so it does
      // not move the selection; other presses go on to it.
      if (button == Qt::LeftButton && grid->MouseToCell(x, y, col, row) && row == 0 && col >= 0) {
        SortBy(grid, col);
        return;
      }
      if (select) select(sender, button, shift, x, y);
    };
  }
  // Connected after both tabs are added, so the signal Qt sends when the first tab becomes current
  // does not reach PageMainChange.
  connect(PageMain, &QTabWidget::currentChanged, this, [this] { PageMainChange(); });
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PageMain, 1);
}

TFormPrepaidSummary::~TFormPrepaidSummary() = default;

// ---- hooks ------------------------------------------------------------------------------------

void TFormPrepaidSummary::InitControls() {
  PrintOrientation = 0;
  TFormCustomTermAnalyze::InitControls();
  // The amounts are shown as the slips entered them: no tax display.
  Initializing = true;
  SetTaxType(0);
  Initializing = false;
  PageMain->setCurrentWidget(SheetSales);
}

void TFormPrepaidSummary::LoadData() {
  // Loaded from the page's creation on: an opened page shows its captions and the month's
  // cards, not an empty grid.
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  // The valid cards do not depend on the period, so the period panel is hidden with that list and
  // must be shown again for the sales.
  if (ValidSheetInFront()) {
    PanelTerm->hide();
    LoadValidList();
  } else {
    PanelTerm->show();
    LoadSalesList();
  }
}

void TFormPrepaidSummary::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // The reload follows the base handler and is left out while the page is being set up.
  if (!Initializing) RunLoadData();
}

void TFormPrepaidSummary::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TFormPrepaidSummaryPrint* form = GetFormPrepaidSummaryPrint();
  const bool valid = ValidSheetInFront();
  // The tab captions are padded with spaces, which must not appear in the title.
  form->Title = PageMain->tabText(PageMain->currentIndex()).trimmed();
  // Read as bits, 56 is 8 + 16 + 32, columns 3 to 5, and 17 is 1 + 16, columns 0 and 4. These are
  // the columns PaintCell aligns to the right, so a new or moved column needs a change in both
  // places.
  form->RightAligned = valid ? 56u : 17u;
  form->SetGrid(valid ? GridEnabledPrepaid : GridPrepaid);
  if (Param->Preview)
    form->Preview();
  else
    form->Print();
}

void TFormPrepaidSummary::ExportCSV(const QString& fileName) {
  ExportGridFile(ValidSheetInFront() ? GridEnabledPrepaid : GridPrepaid, fileName);
}

// ---- the lists --------------------------------------------------------------------------------

bool TFormPrepaidSummary::ValidSheetInFront() const { return PageMain->currentWidget() == SheetValid; }

QString TFormPrepaidSummary::SalesOrderLine(int column, bool desc) {
  // The entries follow the order of the grid's columns. The column number only picks a fixed text;
  // one outside 0 to 4 gives the order by date. Column 4 with desc gives "ORDER BY
  // D.SalesWithoutTax DESC".
  static const char* const lines[] = {"ORDER BY D.MenuID", "ORDER BY D.MenuName", "ORDER BY D.\"Date\"",
                                      "ORDER BY D.CustomerName", "ORDER BY D.SalesWithoutTax"};
  QString line = QString::fromLatin1(lines[column >= 0 && column < 5 ? column : 2]);
  if (desc) line += QStringLiteral(" DESC");
  return line;
}

QString TFormPrepaidSummary::ValidOrderLine(int column, bool desc) {
  // Seven entries for the seven columns, with the card name as the fallback. Balance stands
  // without the D prefix because it is a name given in the SELECT list, not a field of the table.
  static const char* const lines[] = {"ORDER BY D.CustomerKey", "ORDER BY D.MenuName", "ORDER BY D.\"Date\"",
                                      "ORDER BY D.MaxValue",    "ORDER BY D.UsedValue", "ORDER BY Balance",
                                      "ORDER BY D.LastUsed"};
  QString line = QString::fromLatin1(lines[column >= 0 && column < 7 ? column : 1]);
  if (desc) line += QStringLiteral(" DESC");
  return line;
}

void TFormPrepaidSummary::LoadSalesList() {
  TStringGrid* g = GridPrepaid;
  PrepaidColumns(g, {36, 140, 120, 140, 80},
                 {QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("販売日"), QStringLiteral("顧客名"),
                  QStringLiteral("金額")});
  // Reset here because the member keeps the total of the last load.
  FSalesTotal = Currency();
  // The rows first, the grid sized once (growing it a row at a time costs a copy each).
  std::vector<QStringList> rows;
  // Runs parallel to rows: entry i of both comes from the same record.
  std::vector<intptr_t> slips;
  {
    TQuery& q = *GetDModuleSlip()->QueryTool;
    TDataSetCloser closer(q);
    OpenPrepaidQuery(q, QStringLiteral("SELECT D.MenuID, D.MenuName, D.\"Date\", D.CustomerName, D.SalesWithoutTax, D.SlipID FROM "
                                       "\"Customer_Prepaid.db\" D WHERE D.ShopID BETWEEN :STARTSHOPID AND "
                                       ":ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END\n") +
                            SalesOrderLine(SalesSortColumn, SalesSortDesc),
                     StartShopID, EndShopID, true, StartDate, EndDate);
    // The fields are looked up once instead of for every record. The references are used only
    // inside this block, while the query is open.
    TField& menuID = q.FieldByName(QStringLiteral("MenuID"));
    TField& menuName = q.FieldByName(QStringLiteral("MenuName"));
    TField& date = q.FieldByName(QStringLiteral("Date"));
    TField& customer = q.FieldByName(QStringLiteral("CustomerName"));
    TField& sales = q.FieldByName(QStringLiteral("SalesWithoutTax"));
    TField& slipID = q.FieldByName(QStringLiteral("SlipID"));
    for (; !q.Eof(); q.Next()) {
      const Currency amount = sales.AsCurrency();
      rows.push_back({menuID.AsString(), menuName.AsString(), PrepaidDay(date.AsDateTime()), customer.AsString(),
                      FormatCurr(QStringLiteral(",0"), amount)});
      slips.push_back(slipID.AsInteger());
      FSalesTotal += amount;
    }
  }
  // Three sales fill rows 1 to 3, the total goes into row 4 and the grid gets 5 rows. Without
  // sales the total stands in row 1 and shows 0.
  const int row = static_cast<int>(rows.size()) + 1;  // the total's row
  g->SetRowCount(row + 1);
  g->SetFixedRows(1);
  for (int r = 1; r < row; ++r) {
    const QStringList& cells = rows[static_cast<size_t>(r - 1)];
    for (int c = 0; c < cells.size(); ++c) g->SetCells(c, r, cells[c]);
    // The slip number is kept as an integer in the pointer slot of column 0 and must not be
    // dereferenced. The total's row gets none.
    g->SetObjects(0, r, reinterpret_cast<void*>(slips[static_cast<size_t>(r - 1)]));
  }
  g->SetTopRow(1);
  g->SetCells(3, row, QStringLiteral("合計"));
  g->SetCells(4, row, FormatCurr(QStringLiteral(",0"), FSalesTotal));
  // Comes after the total is written, as that can be the widest text in the amount column.
  FitPrepaidColumns(g, {1, 3, 4});
  g->InvalidateGrid();
}

void TFormPrepaidSummary::LoadValidList() {
  TStringGrid* g = GridEnabledPrepaid;
  PrepaidColumns(g, {140, 120, 120, 80, 80, 80, 120},
                 {QStringLiteral("顧客"), QStringLiteral("プリペイド名称"), QStringLiteral("購入日"),
                  QStringLiteral("上限"), QStringLiteral("使用済"), QStringLiteral("残"), QStringLiteral("最終使用日")});
  std::vector<QStringList> rows;
  {
    // The balance is computed in the statement so that the database can also sort by it.
    TQuery& q = *GetDModuleSlip()->QueryTool;
    TDataSetCloser closer(q);
    OpenPrepaidQuery(q, QStringLiteral("SELECT D.CustomerName, D.MenuName, D.\"Date\", D.MaxValue, D.UsedValue, D.MaxValue-D.UsedValue "
                                       "AS Balance, D.LastUsed FROM \"Customer_Prepaid.db\" D WHERE "
                                       "D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND D.\"Status\"=0\n") +
                            ValidOrderLine(ValidSortColumn, ValidSortDesc),
                     StartShopID, EndShopID, false, 0, 0);
    TField& customer = q.FieldByName(QStringLiteral("CustomerName"));
    TField& menuName = q.FieldByName(QStringLiteral("MenuName"));
    TField& date = q.FieldByName(QStringLiteral("Date"));
    TField& maxValue = q.FieldByName(QStringLiteral("MaxValue"));
    TField& usedValue = q.FieldByName(QStringLiteral("UsedValue"));
    TField& balance = q.FieldByName(QStringLiteral("Balance"));
    TField& lastUsed = q.FieldByName(QStringLiteral("LastUsed"));
    for (; !q.Eof(); q.Next()) {
      // A missing last use becomes 0, falls under the limit and shows as " - ". A serial such as
      // 45000 lies above it and shows as a day in March 2023.
      const double used = lastUsed.IsNull() ? 0 : lastUsed.AsFloat();
      rows.push_back({customer.AsString(), menuName.AsString(), PrepaidDay(date.AsDateTime()),
                      PrepaidNumber(maxValue.AsFloat()), PrepaidNumber(usedValue.AsFloat()),
                      PrepaidNumber(balance.AsFloat()), used > kPrepaidNeverUsed ? PrepaidDay(used) : QStringLiteral(" - ")});
    }
  }
  // At least two rows, so an empty list still has one blank row below its header.
  g->SetRowCount(std::max(static_cast<int>(rows.size()) + 1, 2));
  g->SetFixedRows(1);
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) g->SetCells(c, static_cast<int>(r) + 1, rows[r][c]);
  g->SetTopRow(1);
  // The two date columns, 2 and 6, have texts of a steady length and keep their designed width.
  FitPrepaidColumns(g, {0, 1, 3, 4, 5});
  g->InvalidateGrid();
}

void TFormPrepaidSummary::SortBy(TStringGrid* grid, int column) {
  // Each list has its own column and direction, so sorting one leaves the other as it was. The
  // direction turns with every press, also when the column changes: after column 2 ascending, a
  // press on column 4 sorts descending.
  if (grid == GridPrepaid) {
    SalesSortColumn = column;
    SalesSortDesc = !SalesSortDesc;
  } else {
    ValidSortColumn = column;
    ValidSortDesc = !ValidSortDesc;
  }
  // The pressed grid is on the sheet in front, so the reload fetches the right list.
  RunLoadData();
}

void TFormPrepaidSummary::PaintCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = grid->Cells(col, row);
  const bool sales = grid == GridPrepaid;
  if (row == 0) {
    const bool sorted = col == (sales ? SalesSortColumn : ValidSortColumn);
    PaintAnalyzeCell(canvas, rect, text, sorted ? kPrepaidSortHeader : clGridHeaderLight, 1, false,
                     sorted ? clWhite : clBlack);
    return;
  }
  const bool current = row == grid->Row();
  const bool right = sales ? (col == 0 || col == 4) : (col >= 3 && col <= 5);
  TColor back = current ? clGridCurrentRow : clWhite;
  // The current row's colour wins over the colours of the first two columns, so the mark runs
  // across the whole row.
  if (!current && col == 0) back = clGridFixed;
  if (!current && col == 1) back = clGridRowLabel;
  PaintAnalyzeCell(canvas, rect, text, back, right ? 2 : 0);
}

// ---- handlers ---------------------------------------------------------------------------------

void TFormPrepaidSummary::PageMainChange() {
  // A tab change while the page is still being created must not start a load.
  if (!Creating()) RunLoadData();
}

TFormPrepaidSummary* GetFormPrepaidSummary() {
  // QPointer becomes null when the page is destroyed, so a later call makes a fresh page instead
  // of returning a dead pointer.
  static QPointer<TFormPrepaidSummary> page;
  if (!page) page = CreateChildPage<TFormPrepaidSummary>();
  return page;
}
