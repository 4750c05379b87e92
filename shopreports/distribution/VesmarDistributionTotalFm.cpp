/*
 * Fills two grids with the sales shares of staff members from the slip lines and shows, prints or
 * exports the one whose tab is open. LoadData collects the staff in FStaffList, writes the first
 * grid, then calls FillTechMenuGrid, which takes its rows from that same list and its columns from
 * FMenuList. Cell objects in the heading row and ID column hold staff and menu pointers, so that
 * query results can be matched to a row and column by ID. Both queries run on one shared
 * QueryTool, one after the other. Amounts pass through DisplayShare and are then rounded to yen.
 */
#include "shopreports/distribution/VesmarDistributionTotalFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/StaffMenuTotalEntry.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarTechStaffs.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QFontMetrics>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStringList>
#include <QTabWidget>

namespace {

// Empties texts and object pointers over the grid's present size, so it has to run before a refill
// changes the counts. The fill code writes a figure where the query has a record and leaves other
// cells alone; without this step old figures would stay there.
void ClearDistributionGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

// Writes the staff rows (ID, name, the staff member as column 0's object) from row 1.
void WriteDistributionStaffRows(TStringGrid* grid, const TStaffList* staff) {
  // Keeps one row under the fixed heading when the list is empty: 0 staff give 2 rows with row 1
  // blank, 3 staff give 4.
  grid->SetRowCount(std::max(staff->Count() + 1, 2));
  grid->SetFixedRows(1);
  for (int i = 0; i < staff->Count(); ++i) {
    TStaff* s = staff->GetItem(i);
    grid->SetCells(0, i + 1, QString::number(s->ID()));
    grid->SetCells(1, i + 1, s->GetFullName());
    // A borrowed pointer: FindStaffRow reads the ID through it later, so the staff member must
    // outlive the grid's contents.
    grid->SetObjects(0, i + 1, s);
  }
}

TStringGrid* MakeDistributionGrid(QWidget* tab, const char* name, int defaultWidth) {
  TStringGrid* grid = MakeSheetGrid(tab, name);
  grid->SetDefaultColWidth(defaultWidth);
  return grid;
}

// Month and day are written without leading zeros. withDay false stops after the month, for titles
// of a whole month.
QString DistributionDayText(TDateTime date, bool withDay) {
  QString text = QString::number(YearOf(date)) + QStringLiteral("年") + QString::number(MonthOf(date)) +
                 QStringLiteral("月");
  if (withDay) text += QString::number(DayOf(date)) + QStringLiteral("日");
  return text;
}

}  // namespace

TFormDistributionTotal::TFormDistributionTotal(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FStaffList(std::make_unique<TStaffList>(false)),
      FMenuList(std::make_unique<TVesmarMenuList>(false)) {
  setObjectName(QStringLiteral("FormDistributionTotal"));
  SetCaption(QStringLiteral("スタッフ別売上"));
  PageMain = MakeSheetPageControl(ClientArea);
  SheetStaffSales = AddSheetTab(PageMain, "SheetStaffSales", QStringLiteral("スタッフ別売上"));
  SheetTechMenu = AddSheetTab(PageMain, "SheetTechMenu", QStringLiteral("技術メニュー売上"));
  GridStaffSales = MakeDistributionGrid(SheetStaffSales, "GridStaffSales", 100);
  // Range selection is added to this grid alone; the menu grid keeps the options it was made with.
  GridStaffSales->SetOptions(GridStaffSales->Options() | goRangeSelect);
  GridTechMenu = MakeDistributionGrid(SheetTechMenu, "GridTechMenu", 64);
  LabelBasis = MakeBasisLine(ClientArea);
  if (ClientArea->layout()) ClientArea->layout()->addWidget(LabelBasis);
  for (TStringGrid* grid : {GridStaffSales, GridTechMenu}) {
    // The grid pointer is captured by value, so both grids share PaintCell and still paint their
    // own cells.
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      PaintCell(grid, canvas, col, row, rect);
    };
    grid->OnMouseDown = [grid](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
      int col = 0, row = 0;
      // A click on the heading or outside the cells leaves the current row as it is. PaintCell
      // colours the whole current row, so the grid is redrawn entirely instead of just the clicked
      // cell.
      if (grid->MouseToCell(x, y, col, row) && row >= 1 && row < grid->RowCount()) grid->SetRow(row);
      grid->InvalidateGrid();
    };
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
  }
  // The title begins with the caption of the shown tab, so it has to follow a tab change.
  connect(PageMain, &QTabWidget::currentChanged, this, [this] { UpdateTitle(); });
  ButtonReturnRateConfig = MakeAnalyzeToolButton(ToolBar, "ButtonReturnRateConfig", QStringLiteral("技術メニュー"),
                                                 QStringLiteral("再来率表に関する設定を変更します"), 100);
  ButtonReturnRateConfig->OnClick = [this](QObject*) { ButtonReturnRateConfigClick(); };
  // The gap of the tool bar: a button without caption or action, kept out of sight (a blank
  // button reads as one that failed to load).
  ButtonSpacer = MakeAnalyzeToolButton(ToolBar, "ButtonSpacer", QString(), QString(), 101);
  ButtonSpacer->setEnabled(false);
  ButtonSpacer->hide();
}

TFormDistributionTotal::~TFormDistributionTotal() = default;

void TFormDistributionTotal::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // Tax type 0 is replaced by 1 at the start. Initializing is true during the change, so a
  // LoadData run from within it returns before querying; the guard restores the former value at
  // the end of the block.
  if (TaxType == 0) {
    const QScopedValueRollback<bool> initializing(Initializing, true);
    SetTaxType(1);
  }
}

// Callers pass a sum already grouped by the query and round the result to yen afterwards, so the
// rounding happens once per cell and not per slip line.
Currency TFormDistributionTotal::DisplayShare(Currency amount) const {
  return PriceForTaxMode(1, TaxType, amount, GetConsumptionTaxRate(StartDate));
}

// Rebuilds the staff list and both grids. The order matters: the list must be complete and sorted
// before either grid writes its rows.
void TFormDistributionTotal::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  FStaffList->Clear();
  // If neither the shop nor the page has an active list, FStaffList starts empty and gets just the
  // staff found by the query below.
  if (TStaffList* active = Shop ? Shop->ActiveStaffList() : ActiveStaffList) FStaffList->AddRefsFrom(active);

  TStringGrid* g = GridStaffSales;
  ClearDistributionGrid(g);
  g->SetColCount(6);
  g->SetFixedCols(2);
  g->SetDefaultColWidth(100);
  g->SetColWidths(0, 32);
  g->SetColWidths(1, 120);
  const char* headers[6] = {"ID", "名前", "担当技術売上", "担当店販売上", "担当技術客数", "担当技術件数"};
  for (int c = 0; c < 6; ++c) g->SetCells(c, 0, QString::fromUtf8(headers[c]));

  // A slip is its shop and its number: slip numbers start again in every shop, so over all
  // shops the number alone would count two shops' slips of one number once.
  TQuery& q = GetDModuleAnalyze()->QueryTool;
  {
    // This block ends the closer's lifetime before FillTechMenuGrid runs its own query on the same
    // QueryTool.
    TDataSetCloser closer(q);
    q.Close();
    // Multiplying by 2^32 puts the shop above the slip number: slip 5 of shop 1 becomes
    // 4294967301, slip 5 of shop 2 becomes 8589934597. The keys stay distinct while slip numbers
    // lie from 0 to below 2^32.
    q.SetSQLText(QStringLiteral(
        "SELECT M.StaffID, M.ItemType, SUM(M.StaffSales) AS Sales, COUNT(DISTINCT M.ShopID * 4294967296 + M.SlipID) AS CustomerCount, "
        "COUNT(DISTINCT M.MenuID) AS MenuCount FROM \"Slip_MS.db\" M "
        "WHERE (M.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (M.\"Date\" BETWEEN :START AND :END) "
        "GROUP BY M.StaffID, M.ItemType"));
    SetSheetRangeParams(q, StartShopID, EndShopID, StartDate, EndDate);
    q.Open();
    // A first pass over the result picks up staff with shares who are not on the active list. An
    // ID that AllStaffList does not know gets no row, so its shares appear nowhere in the grid.
    for (; !q.Eof(); q.Next())
      if (TStaff* staff = AllStaffList ? AllStaffList->FindByID(q.FieldByName(QStringLiteral("StaffID")).AsInteger())
                                       : nullptr)
        FStaffList->Add(staff);
    // The loop below pairs row r with list item r - 1, so the list must be sorted before the rows
    // are written and stay unchanged until the figures are in.
    FStaffList->SortByID();
    WriteDistributionStaffRows(g, FStaffList.get());
    // Locate moves the query onto the record it finds, so the FieldByName calls after a successful
    // find read that staff member's figures.
    const auto find = [&q](int staffID, int itemType) {
      return q.Locate(QStringLiteral("StaffID;ItemType"), QVariantList{staffID, itemType});
    };
    for (int r = 1; r <= FStaffList->Count(); ++r) {
      const int id = FStaffList->GetItem(r - 1)->ID();
      // Item type 0 fills the technique share and both counts, type 1 just the retail share in
      // column 3. Someone without a record of a type gets blank cells, not 0.
      if (find(id, 0)) {
        g->SetCells(2, r, FormatCurr(QStringLiteral(",0"),
                                     RoundCurrencyToYen(DisplayShare(q.FieldByName(QStringLiteral("Sales")).AsCurrency()))));
        g->SetCells(4, r, FormatFloat(QStringLiteral(",0"), q.FieldByName(QStringLiteral("CustomerCount")).AsFloat()));
        g->SetCells(5, r, FormatFloat(QStringLiteral(",0"), q.FieldByName(QStringLiteral("MenuCount")).AsFloat()));
      }
      if (find(id, 1))
        g->SetCells(3, r, FormatCurr(QStringLiteral(",0"),
                                     RoundCurrencyToYen(DisplayShare(q.FieldByName(QStringLiteral("Sales")).AsCurrency()))));
    }
  }
  FillTechMenuGrid();
  // What the columns count: the shares are not the visits' technique sales that other pages
  // name 技術売上, and a menu counts once however often it was done. Without a distribution
  // rate the slips store every share as 0.
  QString basis = QStringLiteral(
      "担当技術売上・担当店販売上：メニューの売上（税抜）を、そのメニューを担当したスタッフに分配比率で分けた額です"
      "（担当者のいない明細は入りません。来店ごとの技術売上とは別の数です）。担当技術客数：技術メニューを担当した伝票の数。"
      "担当技術件数：担当した技術メニューの種類の数（施術の回数ではありません）。");
  if (!HasDistributionRates())
    basis += QStringLiteral("分配比率が設定されていないため、担当売上は 0 です（オプションの「メニュー担当」で"
                            "設定します。設定の後に清算した伝票から分配されます）。");
  SetBasisLine(LabelBasis, basis);
  // A reload returns to the first tab. currentChanged is not emitted if that tab is already shown,
  // so the title is also updated directly for a new period or tax type.
  PageMain->setCurrentWidget(SheetStaffSales);
  UpdateTitle();
}

// The rows themselves depend on the shop's staff, so a shop change needs the full load and not
// just new figures.
void TFormDistributionTotal::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

// Prepares rows and headings without figures. Clearing comes first, so headings and menu pointers
// of an earlier, longer selection are gone before FMenuList is read again.
void TFormDistributionTotal::InitTechMenuGrid() {
  TStringGrid* g = GridTechMenu;
  ClearDistributionGrid(g);
  g->SetCells(0, 0, QStringLiteral("ID"));
  g->SetCells(1, 0, QStringLiteral("名前"));
  WriteDistributionStaffRows(g, FStaffList.get());
  LoadTechMenus();
  // Leaves one column beside the two fixed ones when no menu is chosen: 0 menus give 3 columns, 4
  // menus give 6.
  g->SetColCount(std::max(FMenuList->Count() + 2, 3));
  for (int i = 0; i < FMenuList->Count(); ++i) {
    TVesmarMenuItem* menu = FMenuList->GetItem(i);
    g->SetCells(i + 2, 0, menu->GetCaption());
    g->SetObjects(i + 2, 0, menu);
  }
  g->SetFixedCols(2);
  g->SetDefaultColWidth(64);
  g->SetColWidths(0, 32);
  g->SetColWidths(1, 120);
}

void TFormDistributionTotal::LoadTechMenus() {
  // Works on a copy of the current settings, so a value the load leaves untouched keeps its
  // present state when the copy is stored back.
  TStaffMenuTotalEnv env = Environment->StaffMenuTotal;
  LoadStaffMenuTotalEnv(env);
  Environment->StaffMenuTotal = env;
  ParseStaffMenuTotalMenuIDs(0, env.TechMenus, FMenuList.get());
}

// Can run without LoadData, as after the settings dialog; it then reuses the staff rows of the
// last load.
void TFormDistributionTotal::FillTechMenuGrid() {
  InitTechMenuGrid();
  TStringGrid* g = GridTechMenu;
  // With no menus the query is skipped, since an empty IN () list is not valid SQL; the grid then
  // shows the staff rows alone.
  if (!FMenuList->IsEmpty()) {
    // The IDs are the master's, written as numbers: the list cannot carry anything else.
    QStringList ids;
    for (const TVesmarMenuItem* menu : *FMenuList) ids << QString::number(menu->ID());
    TQuery& q = GetDModuleAnalyze()->QueryTool;
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(QStringLiteral("SELECT M.StaffID, M.MenuID, SUM(M.StaffSales) AS Sales FROM \"Slip_MS.db\" M "
                                "WHERE (M.\"Date\" BETWEEN :START AND :END) AND (M.ItemType = 0) "
                                "AND (M.MenuID IN (%1)) GROUP BY M.StaffID, M.MenuID")
                     .arg(ids.join(u',')));
    SetSheetRangeParams(q, StartShopID, EndShopID, StartDate, EndDate);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int row = FindStaffRow(q.FieldByName(QStringLiteral("StaffID")).AsInteger());
      const int col = FindMenuColumn(q.FieldByName(QStringLiteral("MenuID")).AsInteger());
      // The query is not limited to the page's shops, so it can return staff who have no row here.
      // FindStaffRow then gives 0, the heading row, which must not be overwritten.
      if (col < 2 || col >= g->ColCount() || row < 1 || row >= g->RowCount()) continue;
      g->SetCells(col, row, FormatCurr(QStringLiteral(",0"),
                                       RoundCurrencyToYen(DisplayShare(q.FieldByName(QStringLiteral("Sales")).AsCurrency()))));
    }
  }
  FitMenuColumnWidths();
}

// The cast relies on column 0 holding nothing but staff pointers. The blank row of an empty list
// has a null object and is passed over.
int TFormDistributionTotal::FindStaffRow(int staffID) const {
  for (int r = 1; r < GridTechMenu->RowCount(); ++r)
    if (const auto* staff = static_cast<const TStaff*>(GridTechMenu->Objects(0, r)); staff && staff->ID() == staffID)
      return r;
  return 0;
}

// Starts at 2 because the ID and name headings carry no menu object.
int TFormDistributionTotal::FindMenuColumn(int menuID) const {
  for (int c = 2; c < GridTechMenu->ColCount(); ++c)
    if (const auto* menu = static_cast<const TVesmarMenuItem*>(GridTechMenu->Objects(c, 0)); menu && menu->ID() == menuID)
      return c;
  return -1;
}

// Widens columns for long headings and does not narrow them. With a default of 64, a heading
// measuring 80 with its two spaces of margin gets 80, one measuring 50 stays at 64.
void TFormDistributionTotal::FitMenuColumnWidths() {
  const QFontMetrics metrics(GridTechMenu->font());
  for (int c = 2; c < GridTechMenu->ColCount(); ++c) {
    const int width = metrics.horizontalAdvance(GridTechMenu->Cells(c, 0) + QStringLiteral("  "));
    if (width > GridTechMenu->DefaultColWidth()) GridTechMenu->SetColWidths(c, width);
  }
}

void TFormDistributionTotal::ButtonReturnRateConfigClick() {
  // The menu choice affects the second grid alone, so the staff list and the first grid are not
  // loaded again.
  if (EditStaffMenuTotalMenus(0)) FillTechMenuGrid();
}

TStringGrid* TFormDistributionTotal::ActiveGrid() const {
  return PageMain->currentWidget() == SheetTechMenu ? GridTechMenu : GridStaffSales;
}

// Term mode 1 names the month of StartDate, 2 a single day, and other modes the range from
// StartDate to EndDate. The tax name follows in brackets unless the tax type is 0.
void TFormDistributionTotal::UpdateTitle() {
  QString term;
  if (TermMode == 1)
    term = DistributionDayText(StartDate, false);
  else if (TermMode == 2)
    term = DistributionDayText(StartDate, true);
  else
    term = DistributionDayText(StartDate, true) + QStringLiteral("～") + DistributionDayText(EndDate, true);
  term.prepend(QStringLiteral("  "));
  if (TaxType != 0) term += u'[' + GetTaxTypeName(TaxType, 2) + u']';
  const QString caption = PageMain->tabText(PageMain->currentIndex()).trimmed();
  SetTitle(caption + u' ' + term);
}

void TFormDistributionTotal::PaintCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  TColor background = clWhite;
  int alignment = 2;
  if (row == 0) {
    background = clSheetHeader;
    alignment = 1;
  } else if (col == 0) {
    background = clSheetNameCol;
  } else if (col == 1) {
    background = clSheetTotalRow;
    alignment = 0;
  }
  // Comes after the column colours so that the current row is marked across its ID and name cells
  // too; row 0 is excluded and keeps the heading colour.
  if (row >= 1 && row == grid->Row()) background = clSheetSelected;
  DrawSheetCell(canvas, rect, grid->Cells(col, row), background, alignment);
}

// Leaves out the current-row colour, so the screen selection does not reach the paper. Heading
// cells keep their alignment of 1, because right alignment applies below row 0.
void TFormDistributionTotal::GetPrintCellParam(int col, int row, TCellParam& param) const {
  if (row == 0) {
    param.Color = clSheetHeader;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = clSheetNameCol;
  }
  if (row > 0 && col >= 2) param.HorzAlign = 2;
}

void TFormDistributionTotal::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), ActiveGrid(),
                  [this](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
                    GetPrintCellParam(col, row, param);
                  });
}

QString TFormDistributionTotal::GetExportFileName() {
  return QStringLiteral("スタッフ別売上 ") + Title().trimmed();
}

// The shown tab's grid: the file is named after the page, and holds what the staff see.
void TFormDistributionTotal::ExportCSV(const QString& fileName) { ExportGridFile(ActiveGrid(), fileName); }

TFormDistributionTotal* GetFormDistributionTotal() {
  // QPointer turns null when the page is destroyed, so the next call makes a new one instead of
  // returning a dangling pointer.
  static QPointer<TFormDistributionTotal> page;
  if (!page) page = CreateChildPage<TFormDistributionTotal>();
  return page;
}
