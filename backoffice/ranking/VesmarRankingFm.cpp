/*
 * Ranks shops and staff over a period and shows the result in grids whose header cells set the
 * sort order and whose columns can be ticked on and off. A load has the ranking data module build
 * a table for the period, turns that table's columns into a grid header and a check list, then
 * reads the rows back sorted and formats them into cells. Column vector, header row and check list
 * share one index, so a grid column leads to its field, type and tick. Ticks go into the Ranking
 * settings as comma lists, saved when a loaded page is deactivated or destroyed.
 */
#include "backoffice/ranking/VesmarRankingFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "backoffice/ranking/VesmarRankingDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarTechStaffs.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The LoadData methods must have run the data module's Build calls before TableColumns or
// OpenRanking is given one of these names.
const QString RankingShopTable = QStringLiteral("~Ranking_Shop.db");
const QString RankingTechTable = QStringLiteral("~Ranking_Tech.db");
const QString RankingStaffTable = QStringLiteral("~Ranking_Staff.db");

// Decides left alignment in the staff list. A column of unknown type counts as text and so is not
// set flush right like a figure.
bool IsTextType(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftMemo || type == TFieldType::ftUnknown;
}
// Selects the columns that are read through AsLargeInt, so wide counts are not cut to 32 bits, and
// that the shop grid sums up.
bool IsIntegerType(TFieldType type) {
  return type == TFieldType::ftInteger || type == TFieldType::ftSmallint || type == TFieldType::ftLargeint ||
         type == TFieldType::ftWord;
}

// Empties the header row as well and keeps the grid's size. The row loaders that must keep the
// header clear from row 1 themselves, because the staff sort reads the field name back from row 0.
void ClearGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

// The offered columns into the check list and the header row: the first two always shown
// (and their boxes disabled), the others by the comma list.
void SetupColumns(TStringGrid* grid, QListWidget* list, const std::vector<TRankingGridColumn>& columns,
                  const QString& shown) {
  ClearGrid(grid);
  // Setting flags and check states emits itemChanged, and the connected handlers write the ticks
  // into the settings. Unblocked, a half-filled list would overwrite the saved choice, and with it
  // the very string that shown refers to.
  const QSignalBlocker quiet(list);
  list->clear();
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    const TRankingGridColumn& column = columns[static_cast<size_t>(c)];
    // The grid may still be narrower than the new column set, so it grows as the header is
    // written; the exact count is set after the loop.
    if (c >= grid->ColCount()) grid->SetColCount(c + 1);
    grid->SetCells(c, 0, column.Name);
    auto* item = new QListWidgetItem(column.Name, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // Position is the place in the table, while c is the place among the offered columns, and the
    // comma list holds the latter. With "0,1,3" the offered column 3 is ticked and 2 is not,
    // whatever their table positions. A blank list ticks everything.
    const bool checked = column.Position <= 1 || shown.trimmed().isEmpty() || shown.split(u',').contains(QString::number(c));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  // Two columns are kept even if fewer are offered, since two are fixed below. Code that walks the
  // grid must therefore expect columns without an entry in the vector.
  grid->SetColCount(std::max(static_cast<int>(columns.size()), 2));
  grid->SetFixedCols(2);
  if (list->count() >= 2)
    for (int i = 0; i < 2; ++i) list->item(i)->setFlags(list->item(i)->flags() & ~Qt::ItemIsEnabled);
}

// A cell of the shop grids: counts and money as whole numbers with separators, the general
// grid's fractions in percent with one decimal, the technique grid's percentages with "%".
QString ShopCellText(const TField& field, TFieldType type, bool tech) {
  if (IsIntegerType(type)) return FormatFloat(QStringLiteral(",0"), static_cast<double>(field.AsLargeInt()));
  if (type == TFieldType::ftCurrency) return FormatFloat(QStringLiteral(",0"), field.AsCurrency().ToDouble());
  if (type != TFieldType::ftFloat) return field.AsString();
  // An empty rate stays blank instead of showing as 0.0. Otherwise 0.256 becomes "25.6" in the
  // general grid, whereas the technique grid takes a value that is a percentage already: 25.6
  // becomes "25.6%".
  if (field.IsNull()) return QString();
  return tech ? FormatFloat(QStringLiteral("0.0"), field.AsFloat()) + u'%'
              : FormatFloat(QStringLiteral("0.0"), field.AsFloat() * 100);
}

// Returns null for a grid column that has no table column behind it, which callers must check. The
// pointer goes into the vector and is valid until SetupGrid replaces the contents.
const TRankingGridColumn* ColumnAt(const std::vector<TRankingGridColumn>& columns, int col) {
  return col >= 0 && col < static_cast<int>(columns.size()) ? &columns[static_cast<size_t>(col)] : nullptr;
}

}  // namespace

// ---- the shared part ---------------------------------------------------------------------

TFormRankingBase::TFormRankingBase(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  ButtonSelectFields = MakeAnalyzeToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目選択"),
                                             QStringLiteral("表示する項目を選択します"), 1);
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  PanelField = new QWidget(ClientArea);
  PanelField->setObjectName(QStringLiteral("PanelField"));
  auto* panel = new QVBoxLayout(PanelField);
  panel->setContentsMargins(4, 4, 4, 4);
  panel->addWidget(new QLabel(QStringLiteral("表示する項目"), PanelField));
  ButtonCloseFields1 = new TXvButton(PanelField);
  ButtonCloseFields1->setObjectName(QStringLiteral("ButtonCloseFields1"));
  ButtonCloseFields1->SetCaption(QStringLiteral("閉じる >>"));
  SetControlHint(ButtonCloseFields1, QStringLiteral("ツールを閉じます"));
  ButtonCloseFields1->setFixedHeight(26);
  // The button has to stay the last item of this layout, because AddFieldList inserts the lists
  // just before the last one.
  panel->addWidget(ButtonCloseFields1);
  LabelBasis = MakeBasisLine(ClientArea);
  auto* body = new QHBoxLayout(ClientArea);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  auto* sheets = new QVBoxLayout;
  sheets->setContentsMargins(0, 0, 0, 0);
  sheets->setSpacing(0);
  sheets->addWidget(PageMain, 1);
  sheets->addWidget(LabelBasis);
  body->addLayout(sheets, 1);
  body->addWidget(PanelField);
  SetFieldPanelOpen(false);
}

// FLoaded is set by the LoadData of the derived pages, so a page destroyed before its first load
// writes no settings.
TFormRankingBase::~TFormRankingBase() {
  if (FLoaded && Environment) SaveRankingEnv(Environment->Ranking);
}

// Ticking a column changes the settings in memory; leaving the page is one of the two moments at
// which they are saved.
void TFormRankingBase::FormDeactivate() {
  TFormCustomTermAnalyze::FormDeactivate();
  if (FLoaded && Environment) SaveRankingEnv(Environment->Ranking);
}

// The shop choice is switched off because neither ranking passes it on to the data module when
// building its table.
void TFormRankingBase::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  PanelOffice->hide();
  ComboShop->setEnabled(false);
  SetFieldPanelOpen(false);
}

// The width is either 0 or 160, so the threshold just tells the two apart. Keeping the state in
// FPanelWidth makes the answer independent of Qt's isVisible, which is also false while a parent
// is hidden.
bool TFormRankingBase::FieldPanelOpen() const { return FPanelWidth > 10; }

void TFormRankingBase::SetFieldPanelOpen(bool open) {
  FPanelWidth = open ? 160 : 0;
  PanelField->setFixedWidth(FPanelWidth);
  PanelField->setVisible(open);
}

// Inserts the list above the close button with stretch 1, so it takes the panel's spare height.
// Lists added later come below earlier ones, and ShowFieldList picks which one is seen.
QListWidget* TFormRankingBase::AddFieldList(const char* name) {
  auto* list = new QListWidget(PanelField);
  list->setObjectName(QString::fromLatin1(name));
  auto* panel = static_cast<QVBoxLayout*>(PanelField->layout());
  panel->insertWidget(panel->count() - 1, list, 1);
  return list;
}

// Finds the lists by their parent, so whatever AddFieldList has put into the panel is covered
// without a separate register. The shop page uses this to let two lists share one place.
void TFormRankingBase::ShowFieldList(QListWidget* shown) {
  for (QListWidget* list : PanelField->findChildren<QListWidget*>()) list->setVisible(list == shown);
}

TStringGrid* TFormRankingBase::AddRankingGrid(QWidget* sheet, const char* name, int rowHeight) {
  auto* grid = new TStringGrid(sheet);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetDefaultColWidth(48);
  grid->SetDefaultRowHeight(rowHeight);
  grid->SetFixedRows(1);
  // With default drawing off, the page that asked for the grid must set OnDrawCell, or the cells
  // have no painter of their own.
  grid->SetDefaultDrawing(false);
  grid->SetOptions(grid->Options() | goColSizing);
  FormUtility()->AttachHandCursor(grid);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid);
  return grid;
}

// Keeps the table's column order and leaves out those the data module does not offer or the caller
// skips. The skip names match regardless of case, the offered names exactly.
std::vector<TRankingGridColumn> TFormRankingBase::TableColumns(const QString& table, const QStringList& skip) const {
  TDModuleRanking* dm = GetDModuleRanking();
  const QStringList offered = dm->VisibleColumns(table);
  std::vector<TRankingGridColumn> columns;
  int position = 0;
  for (const TDbColumnInfo& info : dm->Session()->Columns(table)) {
    // Counted before the filter, so skipped columns use up a number too: of A, B, C with B left
    // out, C gets position 2 but vector index 1. SetupColumns relies on this to tell the table's
    // first two columns.
    const int at = position++;
    if (!offered.contains(info.Name) || skip.contains(info.Name, Qt::CaseInsensitive)) continue;
    columns.push_back({info.Name, info.DataType, at});
  }
  return columns;
}

// Writes the numbers of the ticked items, for example "0,1,3". With nothing ticked the result is
// empty, which SetupColumns and ListHolds read as everything shown.
QString TFormRankingBase::CheckedList(const QListWidget* list) {
  QStringList numbers;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) numbers << QString::number(i);
  return numbers.join(u',');
}

// Compares whole entries, so "12" does not hold 1. Entries must be written without blanks, as
// CheckedList does, since they are not trimmed singly.
bool TFormRankingBase::ListHolds(const QString& list, int number) {
  return list.trimmed().isEmpty() || list.split(u',').contains(QString::number(number));
}

// Sets column widths from the ticks and the cell texts. An unticked column gets width -1 but keeps
// its cells, so ticking it again needs no new query. Columns before firstCol are left alone; those
// past the end of the list are hidden or left as they are by hideBeyond. Widths the user dragged
// are replaced at every call.
void TFormRankingBase::FitColumns(TStringGrid* grid, const QListWidget* list, int firstCol, int firstItem,
                                  bool hideBeyond) {
  const QFontMetrics metrics(grid->font());
  for (int c = firstCol; c < grid->ColCount(); ++c) {
    // Maps a grid column to its check list item. The by-item grid passes 1 and 2, because column 0
    // holds the rank and the first two items have no column there: column 1 belongs to item 2,
    // column 3 to item 4.
    const int i = c - firstCol + firstItem;
    if (i >= list->count()) {
      if (hideBeyond) grid->SetColWidths(c, -1);
      continue;
    }
    if (list->item(i)->checkState() != Qt::Checked) {
      grid->SetColWidths(c, -1);
      continue;
    }
    // The default width is the lower bound. Row 0 is measured as well, so the heading fits even
    // when the figures below it are short.
    int width = grid->DefaultColWidth();
    for (int r = 0; r < grid->RowCount(); ++r) {
      // A cell of two lines (the by-item grid) is as wide as its widest line.
      for (const QString& line : grid->Cells(c, r).split(QStringLiteral("\r\n")))
        width = std::max(width, metrics.horizontalAdvance(line) + 16);
    }
    grid->SetColWidths(c, width);
  }
}

// The order of the tests settles the colour: the header wins over the current row, and the current
// row over the label colour of fixed columns. Header text is centred whatever leftAligned says;
// elsewhere the text keeps 4 pixels from the edge it is aligned to.
void TFormRankingBase::PaintRankingCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect,
                                        bool sortColumn, bool leftAligned, bool fixedColumn, const QString& text) {
  TColor fill = clWhite, pen = clWindowText;
  if (row == 0) {
    fill = sortColumn ? clNavy : clGridHeaderLight;
    if (sortColumn) pen = clWhite;
  } else if (row == grid->Row()) {
    fill = clGridCurrentRow;
  } else if (fixedColumn) {
    fill = clGridRowLabel;
  }
  canvas.fillRect(rect, ToQColor(fill));
  canvas.setPen(ToQColor(pen));
  Qt::Alignment align = row == 0 ? Qt::AlignHCenter : leftAligned ? Qt::AlignLeft : Qt::AlignRight;
  const QRect r = row == 0 ? rect : leftAligned ? rect.adjusted(4, 0, 0, 0) : rect.adjusted(0, 0, -4, 0);
  canvas.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// In the month and day modes StartDate alone describes the period; any other mode prints both
// ends.
QString TFormRankingBase::PeriodText() const {
  if (TermMode == 1) return QStringLiteral("  ") + AnalyzeMonthText(StartDate);
  if (TermMode == 2) return QStringLiteral("  ") + AnalyzeDayText(StartDate);
  return QStringLiteral("  ") + AnalyzeDayText(StartDate) + QStringLiteral("～") + AnalyzeDayText(EndDate);
}

// Gives the tax type's name in brackets for the titles, and nothing for type 0.
QString TFormRankingBase::TaxModeText() const {
  return TaxType != 0 ? u'[' + GetTaxTypeName(TaxType, 2) + u']' : QString();
}

// Drops the first underscore alone, so "A_B_C" becomes "AB_C". This is for display; the grid cell
// keeps the full field name, which the sort needs.
QString TFormRankingBase::HeaderText(const QString& name) {
  QString text = name;
  const int at = text.indexOf(u'_');
  if (at >= 0) text.remove(at, 1);
  return text;
}

// ---- the shop ranking of a period ----------------------------------------------------------

TFormRankingShop::TFormRankingShop(QWidget* parent) : TFormRankingBase(parent) {
  setObjectName(QStringLiteral("FormRankingShop"));
  SetCaption(QStringLiteral("店舗ランキング"));
  SheetGeneral = new QWidget;
  SheetGeneral->setObjectName(QStringLiteral("SheetGeneral"));
  GridRanking = AddRankingGrid(SheetGeneral, "GridRanking", 18);
  SheetTech = new QWidget;
  SheetTech->setObjectName(QStringLiteral("SheetTech"));
  GridTech = AddRankingGrid(SheetTech, "GridTech", 18);
  PageMain->addTab(SheetGeneral, QStringLiteral("全般"));
  PageMain->addTab(SheetTech, QStringLiteral("技術客比率"));
  CLBoxField = AddFieldList("CLBoxField");
  CLBoxFieldTech = AddFieldList("CLBoxFieldTech");
  ShowFieldList(CLBoxField);

  // This button opens the panel without toggling it; closing is left to the button inside the
  // panel. The list shown must belong to the tab in front, hence the choice at this point as well
  // as on a tab change.
  ButtonSelectFields->OnClick = [this](QObject*) {
    SetFieldPanelOpen(true);
    ShowFieldList(PageMain->currentWidget() == SheetTech ? CLBoxFieldTech : CLBoxField);
  };
  ButtonCloseFields1->OnClick = [this](QObject*) { SetFieldPanelOpen(false); };
  connect(PageMain, &QTabWidget::currentChanged, this,
          [this] { ShowFieldList(PageMain->currentWidget() == SheetTech ? CLBoxFieldTech : CLBoxField); });
  connect(CLBoxField, &QListWidget::itemChanged, this, [this] { FieldChecked(false); });
  connect(CLBoxFieldTech, &QListWidget::itemChanged, this, [this] { FieldChecked(true); });
  // Both grids get the same handlers; the captured tech flag picks the sort column that belongs to
  // the grid. The captures are by value because the loop variables are gone when the handlers run.
  for (const bool tech : {false, true}) {
    TStringGrid* grid = tech ? GridTech : GridRanking;
    grid->OnDrawCell = [this, grid, tech](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                          TGridDrawState) {
      PaintRankingCell(grid, canvas, col, row, rect, col == (tech ? SortColTech : SortCol), col <= 1, col <= 1,
                       grid->Cells(col, row));
    };
    grid->OnMouseDown = [this, grid, tech](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
      int col = -1, row = -1;
      if (grid->MouseToCell(x, y, col, row)) GridPress(tech, col, row);
    };
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
  }
}

TFormRankingShop::~TFormRankingShop() = default;

void TFormRankingShop::FormCreate() {
  GetDModuleAnalyze();
  TFormRankingBase::FormCreate();
}

void TFormRankingShop::InitControls() {
  TFormRankingBase::InitControls();
  // Column 2 is the first one after the two fixed columns, so a fresh page ranks by the first
  // figure instead of by shop.
  SortCol = SortColTech = 2;
  PageMain->setCurrentIndex(0);
}

// Prepares title templates in which "%s" stays open until a load fills in the sort field. The
// technique title carries no tax text, in line with BuildShopTechRate, which takes no tax type.
// Before the first load the check list is empty and SortField answers "ID".
void TFormRankingShop::UpdateTitle() {
  TitleGeneral = QStringLiteral("店舗ランキング：%s　（") + PeriodText() + QStringLiteral("）") + TaxModeText();
  TitleTech = QStringLiteral("店舗ランキング（技術）：%s　（") + PeriodText() + QStringLiteral("）");
  SetTitle(QString(TitleGeneral).replace(QStringLiteral("%s"), SortField(false)));
}

void TFormRankingShop::LoadData() {
  TFormRankingBase::LoadData();
  FLoaded = true;
  TDModuleRanking* dm = GetDModuleRanking();
  // Both tables are built before the grids, as SetupGrid reads their columns. Each SetupGrid must
  // in turn come before its load, since SortField takes the field name from the check list that
  // SetupGrid fills.
  dm->BuildShopData(1, TaxType, StartDate, EndDate);
  dm->BuildShopTechRate(StartDate, EndDate);
  SetupGrid(false);
  LoadGeneralGrid();
  SetupGrid(true);
  LoadTechGrid();
}

// Replaces the column vector, header and check list of one tab. ShopSortIndex is kept out of view
// but still serves as the sort key for column 1.
void TFormRankingShop::SetupGrid(bool tech) {
  std::vector<TRankingGridColumn>& columns = tech ? FTechColumns : FColumns;
  columns = TableColumns(tech ? RankingTechTable : RankingShopTable, {QStringLiteral("ShopSortIndex")});
  SetupColumns(tech ? GridTech : GridRanking, tech ? CLBoxFieldTech : CLBoxField, columns,
               tech ? Environment->Ranking.DisplayCols_Tech : Environment->Ranking.DisplayCols_Shop);
}

// Column 1 sorts by the shop order index and not by its own text. For the others the check list
// text is the field name. A negative column, or one past the list, falls back to ID.
QString TFormRankingShop::SortField(bool tech) const {
  const int sortCol = tech ? SortColTech : SortCol;
  const QListWidget* list = tech ? CLBoxFieldTech : CLBoxField;
  if (sortCol == 1) return QStringLiteral("ShopSortIndex");
  if (sortCol >= 0 && list->count() > sortCol) return list->item(sortCol)->text();
  return QStringLiteral("ID");
}

void TFormRankingShop::LoadGeneralGrid() {
  if (SortCol < 0) SortCol = 2;
  TStringGrid* grid = GridRanking;
  const QString sortField = SortField(false);
  // A sort column beyond the offered ones sorts by ID, ascending as the ID column does.
  TQuery& q = GetDModuleRanking()->OpenRanking(RankingShopTable, sortField, SortCol > 1 && sortField != QStringLiteral("ID"));
  // Starts at row 1 to keep the header; rows left from a longer earlier result would otherwise
  // show through until the count is cut.
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, QString());
  // Totals as whole numbers (64 bits: a year of all shops passes the 32-bit range).
  std::vector<long long> totals(static_cast<size_t>(grid->ColCount()), 0);
  int row = 1;
  for (; !q.Eof(); q.Next(), ++row) {
    if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
    for (int c = 0; c < grid->ColCount(); ++c) {
      const TRankingGridColumn* column = ColumnAt(FColumns, c);
      TField* field = column ? q.FindField(column->Name) : nullptr;
      if (!field) continue;
      grid->SetCells(c, row, ShopCellText(*field, column->Type, false));
      // Money is rounded per shop before it is added, so the total is a sum of whole amounts:
      // 100.6 and 200.6 give 101 + 201 = 302, not 301.
      if (IsIntegerType(column->Type))
        totals[static_cast<size_t>(c)] += field->AsLargeInt();
      else if (column->Type == TFieldType::ftCurrency)
        totals[static_cast<size_t>(c)] += std::llround(field->AsCurrency().ToDouble());
    }
  }
  q.Close();
  // After the loop row is the line below the last shop. With 3 shops in rows 1 to 3 the totals go
  // to row 4 and the grid ends up with 5 rows.
  if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
  for (int c = 2; c < grid->ColCount(); ++c) {
    const TRankingGridColumn* column = ColumnAt(FColumns, c);
    // Rates of single shops cannot be added up to a rate of the whole, so their total is a dash.
    const bool rate = column && column->Type == TFieldType::ftFloat;
    grid->SetCells(c, row, rate ? QStringLiteral("-")
                                : FormatFloat(QStringLiteral(",0"), static_cast<double>(totals[static_cast<size_t>(c)])));
  }
  grid->SetCells(0, row, QString());
  grid->SetCells(1, row, QStringLiteral("全店合計"));
  // Also cuts off surplus rows of an earlier load. With no shops the totals stand in row 1 and one
  // blank row follows.
  grid->SetRowCount(std::max(row + 1, 3));
  grid->SetFixedRows(1);
  // Comes after the totals are written, because they are often the widest texts in their columns.
  FitColumns(grid, CLBoxField, 0, 0, false);
  // Kept per grid, apart from the page title, because PrintReport prints both grids and needs the
  // heading of each.
  PrintTitleGeneral = QString(TitleGeneral).replace(QStringLiteral("%s"), sortField);
  SetTitle(PrintTitleGeneral);
  grid->InvalidateGrid();
}

// Follows LoadGeneralGrid without a totals row, as this grid shows ratios. Columns 0 and 1 sort
// ascending, later ones descending unless the field falls back to ID.
void TFormRankingShop::LoadTechGrid() {
  if (SortColTech < 0) SortColTech = 2;
  TStringGrid* grid = GridTech;
  const QString sortField = SortField(true);
  TQuery& q =
      GetDModuleRanking()->OpenRanking(RankingTechTable, sortField, SortColTech > 1 && sortField != QStringLiteral("ID"));
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, QString());
  int row = 1;
  for (; !q.Eof(); q.Next(), ++row) {
    if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
    for (int c = 0; c < grid->ColCount(); ++c) {
      const TRankingGridColumn* column = ColumnAt(FTechColumns, c);
      TField* field = column ? q.FindField(column->Name) : nullptr;
      // A field marked invisible leaves its cell blank; the column itself remains in place so that
      // the indexes still agree.
      if (!field || !field->Visible) continue;
      grid->SetCells(c, row, ShopCellText(*field, column->Type, true));
    }
  }
  q.Close();
  // At least one blank line stays under the header when the query returns nothing.
  grid->SetRowCount(std::max(row, 2));
  grid->SetFixedRows(1);
  FitColumns(grid, CLBoxFieldTech, 0, 0, false);
  PrintTitleTech = QString(TitleTech).replace(QStringLiteral("%s"), sortField);
  SetTitle(PrintTitleTech);
  grid->InvalidateGrid();
}

// A press on the header makes that column the sort column and reads the table again in the new
// order, without rebuilding it. Pressing the same header twice does not reverse the order. A press
// below moves the current row.
void TFormRankingShop::GridPress(bool tech, int col, int row) {
  TStringGrid* grid = tech ? GridTech : GridRanking;
  if (row == 0) {
    (tech ? SortColTech : SortCol) = col;
    if (tech)
      LoadTechGrid();
    else
      LoadGeneralGrid();
  } else if (row > 0) {
    grid->SetRow(row);
  }
  grid->InvalidateGrid();
}

// Stores the ticks of one tab in the settings in memory and refits that grid; the rows are not
// read again.
void TFormRankingShop::FieldChecked(bool tech) {
  QListWidget* list = tech ? CLBoxFieldTech : CLBoxField;
  (tech ? Environment->Ranking.DisplayCols_Tech : Environment->Ranking.DisplayCols_Shop) = CheckedList(list);
  FitColumns(tech ? GridTech : GridRanking, list, 0, 0, false);
}

// Prints both grids under their own headings, whichever tab is in front.
void TFormRankingShop::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  TVesmarGridPrinter p;
  p.Title = Title();
  p.SetOrientation(param->Orientation);
  // Repeats the screen colours for paper, except that the current row is not marked. HorzAlign
  // takes 0 for left, 1 for centre and 2 for right.
  const auto cell = [this](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& style) {
    const bool tech = grid == GridTech;
    if (row == 0) {
      const bool sort = col == (tech ? SortColTech : SortCol);
      style.Color = sort ? clNavy : clGridHeaderLight;
      canvas.setPen(ToQColor(sort ? clWhite : clWindowText));
      style.HorzAlign = 1;
    } else {
      canvas.setPen(ToQColor(clWindowText));
      style.Color = col <= 1 ? clGridRowLabel : clWhite;
      style.HorzAlign = col <= 1 ? 0 : 2;
    }
  };
  p.AddGrid(PrintTitleGeneral, GridRanking, cell);
  p.AddGrid(PrintTitleTech, GridTech, cell);
  p.AutoSize();
  if (param->Preview)
    p.Preview();
  else
    p.Print();
}

// The title is the suggested file name. The dialog takes the string by reference and may change
// it; a false answer ends without an export.
void TFormRankingShop::ButtonExportClick() {
  QString fileName = Title();
  if (AskAnalyzeExportFile(fileName)) ExportCSV(fileName);
}

// Unlike printing, the export covers just the grid of the tab in front.
void TFormRankingShop::ExportCSV(const QString& fileName) {
  ExportGridFile(PageMain->currentWidget() == SheetGeneral ? GridRanking : GridTech, fileName);
}

// ---- the staff ranking of a period ---------------------------------------------------------

TFormRankingStaff::TFormRankingStaff(QWidget* parent) : TFormRankingBase(parent) {
  setObjectName(QStringLiteral("FormRankingStaff"));
  SetCaption(QStringLiteral("スタッフランキング"));
  SheetList = new QWidget;
  SheetList->setObjectName(QStringLiteral("SheetList"));
  GridRanking = AddRankingGrid(SheetList, "GridRanking", 18);
  SheetRankingByItem = new QWidget;
  SheetRankingByItem->setObjectName(QStringLiteral("SheetRankingByItem"));
  // Rows are 30 high instead of 18 because a cell holds two lines, the name and the figure.
  GridByItem = AddRankingGrid(SheetRankingByItem, "GridByItem", 30);
  PageMain->addTab(SheetList, QStringLiteral("一覧で表示"));
  PageMain->addTab(SheetRankingByItem, QStringLiteral("項目別に表示"));
  CLBoxField = AddFieldList("CLBoxField");

  ButtonSelectFields->OnClick = [this](QObject*) { SetFieldPanelOpen(!FieldPanelOpen()); };
  ButtonCloseFields1->OnClick = [this](QObject*) { SetFieldPanelOpen(false); };
  // One check list serves both grids here. The by-item grid lacks the first two items and has a
  // rank column in front, hence its offsets 1 and 2.
  connect(CLBoxField, &QListWidget::itemChanged, this, [this] {
    Environment->Ranking.DisplayCols_Staff = CheckedList(CLBoxField);
    FitColumns(GridRanking, CLBoxField, 0, 0, true);
    FitColumns(GridByItem, CLBoxField, 1, 2, true);
  });
  GridRanking->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    const TRankingGridColumn* column = ColumnAt(FColumns, col);
    const QString text = GridRanking->Cells(col, row);
    // Alignment follows the column type, not the column number as in the shop grids. The
    // underscore is dropped while painting, so the stored header remains usable as a field name.
    PaintRankingCell(GridRanking, canvas, col, row, rect, col == SortCol, column && IsTextType(column->Type), col <= 1,
                     row == 0 ? HeaderText(text) : text);
  };
  GridRanking->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridRanking->MouseToCell(x, y, col, row)) GridPress(col, row);
  };
  GridRanking->OnTopLeftChanged = [this](QObject*) { GridRanking->InvalidateGrid(); };
  // This grid paints itself because its cells have two lines and it marks a single current cell,
  // not a row. The stored line break is turned into a plain "\n" for drawing, while rank numbers
  // in column 0 are drawn on one line at the right.
  GridByItem->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    TColor fill = row == 0 ? clGridHeaderLight : col == 0 ? clGridRowLabel
                            : (col == GridByItem->Col() && row == GridByItem->Row()) ? clGridCurrentRow : clWhite;
    canvas.fillRect(rect, ToQColor(fill));
    canvas.setPen(ToQColor(clWindowText));
    const QString cell = row == 0 ? HeaderText(GridByItem->Cells(col, row)) : GridByItem->Cells(col, row);
    const QString text = QString(cell).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (row > 0 && col == 0)
      canvas.drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
    else
      canvas.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text);
  };
  GridByItem->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    // Header presses select nothing, since each column is already ranked by its own figure and
    // there is no common sort to change.
    if (GridByItem->MouseToCell(x, y, col, row) && row > 0) {
      GridByItem->SetCol(col);
      GridByItem->SetRow(row);
    }
    GridByItem->InvalidateGrid();
  };
}

TFormRankingStaff::~TFormRankingStaff() = default;

void TFormRankingStaff::InitControls() {
  TFormRankingBase::InitControls();
  SortCol = 4;
}

void TFormRankingStaff::UpdateTitle() {
  TFormRankingBase::UpdateTitle();
  TitleStaff = QStringLiteral("スタッフランキング：%s　（") + PeriodText() + QStringLiteral("）") + TaxModeText();
  // The header cell supplies the name of the sort field, so the title has a gap there until
  // SetupGrid has filled the header. LoadListGrid fills the same template again after a sort.
  SetTitle(QString(TitleStaff).replace(QStringLiteral("%s"), HeaderText(GridRanking->Cells(SortCol, 0))));
}

// Words the note on which visits count. A chosen visit type takes precedence over the primary type
// setting, and with neither the result is empty. The lead is used in the first case alone, as the
// second sentence names its own items.
QString TFormRankingBase::VisitTypeBasis(const QString& lead, const QString& allTypes) {
  const TRankingEnv& env = Environment->Ranking;
  if (env.VisitType_Staff > 0) {
    const TNumberedObject* type = VisitTypeList ? VisitTypeList->FindByID(env.VisitType_Staff) : nullptr;
    // A type number missing from the list is printed as the number, so the note still says which
    // filter is set.
    const QString name = type ? QStringLiteral("「%1」").arg(type->GetCaption()) : QString::number(env.VisitType_Staff);
    // Both values go into one arg call, which replaces the markers in a single pass; a "%2" inside
    // a caption is therefore not taken for a marker.
    return lead + QStringLiteral("来店種別%1の来店のみです（%2はすべての来店種別）。").arg(name, allTypes);
  }
  if (env.UsePrimaryVisitType)
    return QStringLiteral("新規・再来・固定・店舗客の客数と売上は、各スタッフの主な来店種別の来店のみです。");
  return QString();
}

// Starts from the rules for the chosen visit type. A negative TechSalesBasis leaves them as they
// are; otherwise 2 turns the technique sales shares on and any other value turns them off.
TStaffFigureRules TFormRankingStaff::Rules() const {
  TStaffFigureRules rules = TStaffFigureRules::OfPeriodRanking(Environment->Ranking.VisitType_Staff);
  if (TechSalesBasis >= 0) rules.TechSalesShares = TechSalesBasis == 2;
  return rules;
}

// Builds the note from the same Rules() that LoadData hands to BuildStaffData, so text and figures
// must change together.
QString TFormRankingStaff::BasisText() const {
  const TStaffFigureRules rules = Rules();
  const bool techShares = rules.TechSalesShares, itemShares = rules.ItemSalesShares;
  QStringList lines;
  if (techShares || itemShares) {
    QStringList shared;
    if (techShares) shared << QStringLiteral("技術売上");
    if (itemShares) shared << QStringLiteral("店販売上");
    // Total sales are named as soon as one of the two parts is taken by shares. With technique
    // shares alone the sentence begins 技術売上・総売上.
    shared << QStringLiteral("総売上");
    lines << shared.join(u'・') + QStringLiteral("はメニュー担当の売上（すべての来店種別）です。");
  }
  // The lead "ほかの項目は" makes sense only after the sentence on shares, so it is left out when that
  // sentence is missing.
  const QString visitTypes = VisitTypeBasis(lines.isEmpty() ? QString() : QStringLiteral("ほかの項目は"),
                                             QStringLiteral("紹介客数と日入力成績"));
  if (!visitTypes.isEmpty()) lines << visitTypes;
  lines << StaffVisitCountBasis(rules.Visits);
  if ((techShares || itemShares) && !HasDistributionRates())
    lines << QStringLiteral("分配比率が設定されていないため、メニュー担当の売上は 0 です（オプションの「メニュー担当」で設定します）。");
  return lines.join(u'　');
}

void TFormRankingStaff::LoadData() {
  TFormRankingBase::LoadData();
  FLoaded = true;
  TAnalyzeWaitCursor wait;
  // The table must exist before SetupGrid reads its columns, and SetupGrid must run before both
  // loads: the list takes its sort field from the header, the by-item grid its items from the
  // check list and FColumns.
  GetDModuleRanking()->BuildStaffData(Rules(), QString(), StartDate, EndDate);
  SetBasisLine(LabelBasis, BasisText());
  SetupGrid();
  LoadListGrid();
  LoadByItemGrid();
}

void TFormRankingStaff::SetupGrid() {
  // The two index fields are hidden, yet LoadListGrid sorts by them when column 1 or 2 is chosen.
  FColumns = TableColumns(RankingStaffTable, {QStringLiteral("ShopSortIndex"), QStringLiteral("StaffSortIndex")});
  // The header texts are the fields' names (the sort reads them back); painting drops the "_".
  SetupColumns(GridRanking, CLBoxField, FColumns, Environment->Ranking.DisplayCols_Staff);
}

// Formats one field of the current query row for both staff grids. Fractional values are shown
// unscaled, unlike in the shop's general grid, and an empty one stays blank.
QString TFormRankingStaff::CellText(const TQuery& q, const TRankingGridColumn& column) const {
  TField* field = q.FindField(column.Name);
  if (!field) return QString();
  if (IsIntegerType(column.Type)) return FormatFloat(QStringLiteral(",0"), static_cast<double>(field->AsLargeInt()));
  if (column.Type == TFieldType::ftFloat)
    return field->IsNull() ? QString() : FormatFloat(QStringLiteral("0.0"), field->AsFloat());
  // The amount is rounded to whole yen first and converted for display after that; swapping the
  // two could change the figure.
  if (column.Type == TFieldType::ftCurrency)
    return FormatCurr(QStringLiteral(",0"), ToDisplayAmount(RoundCurrencyToYen(field->AsCurrency())));
  return field->AsString();
}

void TFormRankingStaff::LoadListGrid() {
  if (SortCol < 0) SortCol = 4;
  TStringGrid* grid = GridRanking;
  QString sortField = SortCol < grid->ColCount() ? grid->Cells(SortCol, 0) : QString();
  if (sortField.isEmpty()) sortField = QStringLiteral("ID");
  // Columns 1 and 2 sort by their index fields instead of their texts, and ascending like column
  // 0. From column 3 on the order is descending, so the highest figure comes first.
  if (SortCol == 1) sortField = QStringLiteral("StaffSortIndex");
  if (SortCol == 2) sortField = QStringLiteral("ShopSortIndex");
  TQuery& q = GetDModuleRanking()->OpenRanking(RankingStaffTable, sortField, SortCol > 2);
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, QString());
  int row = 1;
  for (; !q.Eof(); q.Next(), ++row) {
    if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
    for (int c = 0; c < grid->ColCount(); ++c)
      if (const TRankingGridColumn* column = ColumnAt(FColumns, c)) grid->SetCells(c, row, CellText(q, *column));
  }
  q.Close();
  grid->SetRowCount(std::max(row, 2));
  grid->SetFixedRows(1);
  FitColumns(grid, CLBoxField, 0, 0, true);
  SetTitle(QString(TitleStaff).replace(QStringLiteral("%s"), HeaderText(grid->Cells(SortCol, 0))));
  grid->InvalidateGrid();
}

// Runs one descending query per item and stacks the results side by side. A row therefore holds a
// rank, not a person: its cells can name different staff. Unticked items are loaded as well, so
// ticking one later just needs FitColumns.
void TFormRankingStaff::LoadByItemGrid() {
  TStringGrid* grid = GridByItem;
  ClearGrid(grid);
  const int items = CLBoxField->count();
  // The first two items drop out and the rank column is added: 6 items give 5 columns, with item 2
  // in column 1 and item 5 in column 4.
  grid->SetColCount(std::max(items - 1, 2));
  grid->SetFixedCols(1);
  int rows = 1;
  const TRankingGridColumn* nameColumn = ColumnAt(FColumns, 1);
  for (int i = 2; i < items; ++i) {
    // Safe to index by list position because SetupColumns adds exactly one list item per entry of
    // FColumns.
    const TRankingGridColumn& column = FColumns[static_cast<size_t>(i)];
    grid->SetCells(i - 1, 0, column.Name);
    TQuery& q = GetDModuleRanking()->OpenRanking(RankingStaffTable, column.Name, true);
    int k = 1;
    for (; !q.Eof(); q.Next(), ++k) {
      if (k >= grid->RowCount()) grid->SetRowCount(k + 1);
      const QString name = nameColumn ? q.FieldByName(nameColumn->Name).AsString() : QString();
      grid->SetCells(i - 1, k, name + QStringLiteral("\r\n") + CellText(q, column));
    }
    q.Close();
    // k ends one past the last filled row, so the largest k is the row count including the header.
    // The grid is cut to it after the loop, when the longest column is known.
    rows = std::max(rows, k);
  }
  grid->SetRowCount(std::max(rows, 2));
  grid->SetFixedRows(1);
  grid->SetRowHeights(0, 18);
  // Ranks are plain row numbers; staff with equal figures get different ranks in the order the
  // query returns them.
  for (int r = 1; r < grid->RowCount(); ++r) grid->SetCells(0, r, QString::number(r));
  FitColumns(grid, CLBoxField, 1, 2, true);
  // FitColumns starts at column 1 here, so the rank column gets its width separately.
  grid->SetColWidths(0, grid->DefaultColWidth());
  grid->InvalidateGrid();
}

// Re-sorts the list grid from the table already built. The by-item grid is not reloaded, as its
// order does not depend on SortCol.
void TFormRankingStaff::GridPress(int col, int row) {
  if (row == 0) {
    SortCol = col;
    LoadListGrid();
  } else if (row > 0) {
    GridRanking->SetRow(row);
  }
  GridRanking->InvalidateGrid();
}

// Printing and export both ask here, so they act on the tab in front.
TStringGrid* TFormRankingStaff::ActiveGrid() const {
  return PageMain->currentWidget() == SheetRankingByItem ? GridByItem : GridRanking;
}

void TFormRankingStaff::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  TStringGrid* grid = ActiveGrid();
  const bool byItem = grid == GridByItem;
  PrintGridReport(nullptr, param->Preview, 1, Title(), grid,
                  [this, byItem](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& style) {
                    if (row == 0) {
                      // The by-item grid has no sort column, so its header is printed without the
                      // highlight even though SortCol still holds the list's choice.
                      const bool sort = !byItem && col == SortCol;
                      style.Color = sort ? clNavy : clGridHeaderLight;
                      canvas.setPen(ToQColor(sort ? clWhite : clWindowText));
                      style.HorzAlign = 1;
                      return;
                    }
                    canvas.setPen(ToQColor(clWindowText));
                    if (byItem) {
                      style.Color = col == 0 ? clGridRowLabel : clWhite;
                      style.HorzAlign = col == 0 ? 2 : 1;
                    } else {
                      const TRankingGridColumn* column = ColumnAt(FColumns, col);
                      style.Color = col <= 1 ? clGridRowLabel : clWhite;
                      style.HorzAlign = column && IsTextType(column->Type) ? 0 : 2;
                    }
                  });
}

void TFormRankingStaff::ExportCSV(const QString& fileName) { ExportGridFile(ActiveGrid(), fileName); }

// ---- accessors -----------------------------------------------------------------------------

TFormRankingShop* GetFormRankingShop() {
  // QPointer turns null when the page is destroyed, so the next call creates a new page instead of
  // returning a dangling pointer.
  static QPointer<TFormRankingShop> page;
  if (!page) page = CreateChildPage<TFormRankingShop>();
  return page;
}

TFormRankingStaff* GetFormRankingStaff() {
  static QPointer<TFormRankingStaff> page;
  if (!page) page = CreateChildPage<TFormRankingStaff>();
  return page;
}

// Keeps a page separate from the one of GetFormRankingStaff, with its own object name and with
// technique sales fixed to the shares basis regardless of the settings.
TFormRankingStaff* GetFormRankingStaffForReports() {
  static QPointer<TFormRankingStaff> page;
  if (!page) {
    // The basis is set before the second phase, whose first load builds the table.
    TPageHost* host = PageHost();
    // Without a page host the page is created with no parent.
    page = new TFormRankingStaff(host ? host->PageParent() : nullptr);
    page->setObjectName(QStringLiteral("FormRankingStaffForReports"));
    page->TechSalesBasis = 2;
    page->Init();
  }
  return page;
}

