/*
 * Fills one grid with the counts of the configured menus per staff member for a period and a range
 * of shops. Showing the page, changing the shop or tab and confirming the settings lead to a load,
 * in which LoadMenuTotals rebuilds the menu list, staff list, headings, counts and totals from
 * scratch. CountSQL chooses its statement by Mode and the tab in front, so both must be right
 * before a load. Printing and CSV export take their cells from the same grid.
 */
#include "analyses/pages/VesmarStaffMenuTotalFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/VesmarStaffMenuTotalCfg.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Whole numbers with grouping, 1234 giving "1,234". The totals are summed from this cell text
// through StrToIntLoose, so a changed format must stay readable to it.
QString StaffMenuCount(double value) { return FormatFloat(QStringLiteral(",0"), value); }

}  // namespace

TFormStaffMenuTotal::TFormStaffMenuTotal(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FMenuList(std::make_unique<TVesmarMenuList>(false)),
      FStaffList(std::make_unique<TStaffList>(false)) {
  setObjectName(QStringLiteral("FormStaffMenuTotal"));
  SetCaption(QStringLiteral("スタッフ集計表"));
  ButtonReturnRateConfig = MakeAnalyzeToolButton(ToolBar, "ButtonReturnRateConfig", QStringLiteral("設定"),
                                                 QStringLiteral("集計するメニューを設定します"), 1);
  ButtonReturnRateConfig->OnClick = [this](QObject*) { ButtonReturnRateConfigClick(); };

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetMenu = new QWidget;
  SheetMenu->setObjectName(QStringLiteral("SheetMenu"));
  SheetAP = new QWidget;
  SheetAP->setObjectName(QStringLiteral("SheetAP"));
  // Each sheet needs a layout, because PageMainChange moves the single grid into the layout of the
  // sheet in front.
  for (QWidget* sheet : {SheetMenu, SheetAP}) new QVBoxLayout(sheet);
  PageMain->addTab(SheetMenu, QStringLiteral("メニュー別集計"));
  PageMain->addTab(SheetAP, QStringLiteral("アプローチ集計"));
  GridData = MakeAnalyzeGrid(SheetMenu, "GridData", false);
  SheetMenu->layout()->addWidget(GridData);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), CellStyle(col, row, true), GridData->font());
  };
  RepaintAnalyzeGridOnScroll(GridData);
  // Connected only after GridData exists: adding the first tab already emits currentChanged, and
  // the handler uses the grid.
  connect(PageMain, &QTabWidget::currentChanged, this, [this] { PageMainChange(); });

  LabelNoMenus = new QLabel(
      QStringLiteral("集計するメニューが選ばれていません。上の「設定」で集計するメニューを選んでください。"), ClientArea);
  LabelNoMenus->setObjectName(QStringLiteral("LabelNoMenus"));
  LabelNoMenus->setStyleSheet(QStringLiteral("color: #c00000; padding: 4px;"));
  LabelNoMenus->hide();

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(LabelNoMenus);
  client->addWidget(PageMain, 1);
}

TFormStaffMenuTotal::~TFormStaffMenuTotal() = default;

// ---- hooks ------------------------------------------------------------------------------------

void TFormStaffMenuTotal::RefreshPage() {
  // Reads at every showing; the base has read already when the slips changed since.
  const bool readByBase = WatchedStoresChanged();
  TFormCustomTermAnalyze::RefreshPage();
  if (!readByBase) RunLoadData();
}

void TFormStaffMenuTotal::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // While the flag is set, LoadData and ShopChanged hold back, so setting the tax type cannot
  // start the query.
  Initializing = true;
  SetTaxType(0);
  Initializing = false;
}

void TFormStaffMenuTotal::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  if (!Initializing) RunLoadData();
}

void TFormStaffMenuTotal::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  const QString caption = Mode == 1 ? QStringLiteral("スタッフ別店販メニュー集計") : QStringLiteral("スタッフ別技術メニュー集計");
  SetCaption(caption);
  SetTitle(u' ' + caption + u' ' + Title());
}

void TFormStaffMenuTotal::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing || Creating()) return;
  TAnalyzeWaitCursor cursor;
  LoadMenuTotals();
}

void TFormStaffMenuTotal::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  PrintGridReport(nullptr, Param, Title(), GridData, [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    StyleAnalyzePrintCell(CellStyle(col, row, false), cell);
  });
}

void TFormStaffMenuTotal::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

// ---- operations -------------------------------------------------------------------------------

void TFormStaffMenuTotal::SetMode(int mode) {
  // Does not load: the grid keeps the former mode's counts until the next load.
  Mode = mode;
  UpdateTitle();
}

bool TFormStaffMenuTotal::ApproachSheetInFront() const { return PageMain->currentWidget() == SheetAP; }

// idList goes into the text as it stands, so it must be a non-empty comma list of numbers;
// LoadMenuTotals sees to both. Each statement names its results MenuID and CNT, so the reading
// loop needs no case for the mode.
QString TFormStaffMenuTotal::CountSQL(const QString& idList) const {
  const QString period = QStringLiteral(
      " WHERE D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END");
  if (ApproachSheetInFront())
    return QStringLiteral("SELECT D.StaffID, D.MenuID, SUM(D.APCount) AS CNT, SUM(D.APSales) AS Sales FROM "
                          "\"Slip_AP.db\" D") +
           period + QStringLiteral(" AND D.ItemType = %1 AND D.MenuID IN (%2) GROUP BY D.StaffID, D.MenuID").arg(Mode == 1 ? 1 : 0).arg(idList);
  if (Mode == 1)
    return QStringLiteral("SELECT D.StaffID, D.ItemID AS MenuID, SUM(D.\"Count\") AS CNT, SUM(D.SalesWithoutTax) AS "
                          "Sales FROM \"Slip_I.db\" D") +
           period + QStringLiteral(" AND D.ItemID IN (%1) GROUP BY D.StaffID, D.ItemID").arg(idList);
  return QStringLiteral("SELECT D.StaffID, D.TechID AS MenuID, COUNT(D.SlipID) AS CNT, SUM(D.SalesWithoutTax) AS Sales "
                        "FROM \"Slip_T.db\" D") +
         period + QStringLiteral(" AND D.TechID IN (%1) GROUP BY D.StaffID, D.TechID").arg(idList);
}

void TFormStaffMenuTotal::LoadMenuTotals() {
  TStaffMenuTotalEnv env;
  if (Environment) env = Environment->StaffMenuTotal;
  LoadStaffMenuTotalEnv(env);
  const QString ids = Mode == 1 ? env.ItemMenus : env.TechMenus;
  TFormStaffMenuTotalCfg::ParseMenuIDs(Mode, ids, FMenuList.get());

  FStaffList->Clear();
  // The page fills a list of its own instead of using the shop's, because staff of other shops may
  // be added to it below.
  if (const TStaffList* staff = Shop ? Shop->StaffList() : AllStaffList) FStaffList->AssignRefs(staff);

  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  const int menus = FMenuList->Count();
  LabelNoMenus->setVisible(menus == 0);
  // Two fixed columns and at least one more: four menus give 6 columns, none gives 3 with the last
  // one blank.
  g->SetColCount(std::max(2 + menus, 3));
  g->SetFixedCols(2);
  g->SetCells(0, 0, QStringLiteral("ID"));
  g->SetCells(1, 0, QStringLiteral("名前"));
  for (int i = 0; i < menus; ++i) {
    g->SetCells(2 + i, 0, FMenuList->GetItem(i)->GetCaption());
    g->SetObjects(2 + i, 0, FMenuList->GetItem(i));
  }
  auto putStaff = [g](int row, TStaff* staff) {
    g->SetCells(0, row, QString::number(staff->ID()));
    g->SetCells(1, row, staff->GetFullName());
    g->SetObjects(0, row, staff);
  };
  g->SetRowCount(std::max(1 + FStaffList->Count(), 2));
  g->SetFixedRows(1);
  for (int i = 0; i < FStaffList->Count(); ++i) putStaff(1 + i, FStaffList->GetItem(i));
  g->SetDefaultColWidth(80);
  for (int c = 0; c < g->ColCount(); ++c) g->SetColWidths(c, 80);
  g->SetColWidths(0, 32);
  g->SetColWidths(1, 100);

  // The IN list: every configured entry as a decimal number (a text that is none reads 0).
  QStringList idList;
  for (const QString& entry : ids.split(u',', Qt::SkipEmptyParts)) idList << QString::number(entry.trimmed().toInt());
  // Without entries the statement would hold an empty IN (), so the query is skipped and the count
  // cells stay blank.
  if (!idList.isEmpty()) {
    TQuery& q = GetDModuleAnalyze()->QueryTool;
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(CountSQL(idList.join(u',')));
    q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
    q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(StartDate);
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndDate);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int menuID = q.FieldByName(QStringLiteral("MenuID")).AsInteger();
      const int staffID = q.FieldByName(QStringLiteral("StaffID")).AsInteger();
      int col = -1;
      // The search ends at 2 + menus, not at ColCount(), because the filler column of an empty
      // menu list has no menu object to read.
      for (int c = 2; c < 2 + menus && col < 0; ++c)
        if (static_cast<const TVesmarMenuItem*>(g->Objects(c, 0))->ID() == menuID) col = c;
      int row = FStaffList->IndexOf(FStaffList->FindByID(staffID));
      if (row >= 0) {
        row += 1;
      } else if (TStaff* other = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr) {
        FStaffList->Add(other);
        // The new member sits at list index Count() - 1 and the header shifts rows by one, so the
        // ninth member goes into row 9. The grid need not grow when an empty staff list left its
        // blank row 1 free.
        row = FStaffList->Count();
        if (row >= g->RowCount()) g->SetRowCount(row + 1);
        putStaff(row, other);
      }
      // Menus the master has dropped are still in the IN list; their records end here for want of
      // a column, as do those of staff found in neither list.
      if (col < 0 || row < 0) continue;
      // GROUP BY yields one record per staff member and menu, so the cell is set, not added to.
      g->SetCells(col, row, StaffMenuCount(q.FieldByName(QStringLiteral("CNT")).AsFloat()));
    }
  }

  if (env.ShowTotal) {
    // The old counts are the indexes of the new column and row. This has to follow the query loop,
    // which may still append staff rows.
    const int totalCol = g->ColCount(), totalRow = g->RowCount();
    g->SetColCount(totalCol + 1);
    g->SetColWidths(totalCol, g->DefaultColWidth());
    g->SetRowCount(totalRow + 1);
    g->SetCells(totalCol, 0, QStringLiteral("合計"));
    g->SetCells(1, totalRow, QStringLiteral("合計"));
    for (int c = 2; c < totalCol; ++c) {
      double sum = 0;
      for (int r = 1; r < totalRow; ++r) sum += StrToIntLoose(g->Cells(c, r));
      g->SetCells(c, totalRow, StaffMenuCount(sum));
    }
    // Runs after the column sums and includes totalRow, so the corner adds up the total row:
    // column totals 3 and 5 give 8.
    for (int r = 1; r <= totalRow; ++r) {
      double sum = 0;
      for (int c = 2; c < totalCol; ++c) sum += StrToIntLoose(g->Cells(c, r));
      g->SetCells(totalCol, r, StaffMenuCount(sum));
    }
  }

  const QFontMetrics fm(g->font());
  // A heading that measures 95 pixels with its two spaces gets 95; one of 60 keeps the default 80.
  for (int c = 2; c < 2 + menus; ++c)
    g->SetColWidths(c, std::max(g->DefaultColWidth(), fm.horizontalAdvance(g->Cells(c, 0) + QStringLiteral("  "))));
  g->InvalidateGrid();
}

TAnalyzeCellStyle TFormStaffMenuTotal::CellStyle(int col, int row, bool screen) const {
  // The order of the tests matters: the header wins over the current row, and that over the column
  // colours.
  if (row == 0) return {clGridHeaderLight, 1};
  if (screen && row == GridData->Row()) return {clGridCurrentRow, static_cast<uint8_t>(col == 1 ? 0 : 2)};
  if (col == 0) return {clGridRowLabel, 2};
  if (col == 1) return {clGridPaleYellow, 0};
  return {clWhite, 2};
}

// ---- handlers ---------------------------------------------------------------------------------

void TFormStaffMenuTotal::PageMainChange() {
  QWidget* sheet = PageMain->currentWidget();
  if (!sheet || GridData->parentWidget() == sheet) return;
  sheet->layout()->addWidget(GridData);
  // Qt hides a widget when its parent changes, so the moved grid must be shown again.
  GridData->show();
  // The two sheets count from different tables, so the moved grid needs a fresh load.
  if (!Creating()) RunLoadData();
}

void TFormStaffMenuTotal::ButtonReturnRateConfigClick() {
  // Execute has already saved when it returns true, so the load reads the new settings.
  if (GetFormStaffMenuTotalCfg()->Execute(Mode)) RunLoadData();
}

TFormStaffMenuTotal* GetFormStaffMenuTotal() {
  static QPointer<TFormStaffMenuTotal> page;
  if (!page) page = CreateChildPage<TFormStaffMenuTotal>();
  return page;
}
