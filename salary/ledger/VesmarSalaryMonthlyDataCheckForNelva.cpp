#include "salary/ledger/VesmarSalaryMonthlyDataCheckForNelva.h"

#include "core/model/ShopClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace {

// The target items the chain's allowances need of each shop.
constexpr int kItemStaffCount = 18;
constexpr int kItemTotalSales = 13;
constexpr int kOwnerShop = 0;

void* CellFlag(bool entered) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(entered ? 1 : 0)); }
void* ColumnKey(int key) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(key)); }
int ColumnKeyOf(void* object) { return static_cast<int>(reinterpret_cast<std::intptr_t>(object)); }

TStringGrid* MakeCheckGrid(QWidget* sheet, const char* name) {
  TStringGrid* grid = MakeAnalyzeGrid(sheet, name, false);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid);
  return grid;
}

TShopList* ManagedShopsOf(const TStaff* staff) { return staff->ManagedShops(); }
TShopList* CaptainShopsOf(const TStaff* staff) { return staff->CaptainShops(); }

}  // namespace

TFormMonthlyDataForNelva::TFormMonthlyDataForNelva(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormMonthlyDataForNelva"));
  SetCaption(QStringLiteral("月次入力データ確認"));

  GridData = MakeCheckGrid(TransitionArea, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int col, int row, bool& canSelect) { GridDataSelectCell(col, row, canSelect); };
  GridData->OnTopLeftChanged = [this](QObject*) { GridDataTopLeftChanged(); };

  SheetManager = new QWidget;
  SheetManager->setObjectName(QStringLiteral("SheetManager"));
  SheetCaptain = new QWidget;
  SheetCaptain->setObjectName(QStringLiteral("SheetCaptain"));
  PageMain->addTab(SheetManager, QStringLiteral("マネージャ情報"));
  PageMain->addTab(SheetCaptain, QStringLiteral("店長情報"));
  GridManager = MakeCheckGrid(SheetManager, "GridManager");
  GridCaptain = MakeCheckGrid(SheetCaptain, "GridCaptain");
  for (TStringGrid* grid : {GridManager, GridCaptain}) {
    grid->SetDefaultColWidth(120);
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      GridManagerDrawCell(grid, canvas, col, row, rect);
    };
    grid->OnTopLeftChanged = [this, grid](QObject*) { GridManagerTopLeftChanged(grid); };
  }
}

void TFormMonthlyDataForNelva::InitControls() {
  TFormCustomTransition::InitControls();
  Initializing = true;
  SetTaxType(0);
  ShowTransitionSheetOnly();
  {
    const QSignalBlocker block(PageMain);
    QTabBar* tabs = PageMain->tabBar();
    const QWidget* order[] = {SheetTransition, SheetManager, SheetCaptain};
    for (int i = 0; i < 3; ++i) tabs->moveTab(PageMain->indexOf(const_cast<QWidget*>(order[i])), i);
    PageMain->setTabText(PageMain->indexOf(SheetTransition), QStringLiteral("月次データ"));
    PageMain->setCurrentWidget(SheetTransition);
  }
  PanelTool->setVisible(false);
  PanelVisitType->setVisible(false);
  ButtonPrint->setVisible(false);
  ButtonExport->setVisible(false);
  Initializing = false;
}

void TFormMonthlyDataForNelva::UpdateTitle() {
  SetTitle(QStringLiteral("月次データ ") + AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") +
           AnalyzeMonthText(TransitionEndMonth));
}

bool TFormMonthlyDataForNelva::CellEntered(int col, int row) const { return GridData->Objects(col, row) != nullptr; }

void TFormMonthlyDataForNelva::LoadTransitionData() {
  TFormCustomTransition::LoadTransitionData();
  const TDateTime from = StartOfTheMonth(TransitionStartMonth);
  const TDateTime to = TransitionEndMonth;
  TTable& table = GetDModuleMonthly()->TableTool;
  TDataSetCloser closer(table);
  table.Close();
  table.SetTableName(QStringLiteral("Target.db"));
  table.Open();

  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  int c = 2;
  for (TDateTime d = from; d <= to; d = IncMonth(d, 1), ++c) {
    if (g->ColCount() <= c) g->SetColCount(c + 1);
    g->SetCells(c, 0, FormatDateTime(QStringLiteral("m\"月\""), d));
    g->SetObjects(c, 0, ColumnKey(DateToYearMonth(d)));
  }
  const int columns = c;
  const QString keyFields = QStringLiteral("Year;Month;OwnerType;OwnerID;ItemID");
  int r = 1;
  if (ShopList)
    for (TShop* shop : *ShopList) {
      if (!shop->GetEnabled()) continue;
      if (g->RowCount() < r + 2) g->SetRowCount(r + 2);
      g->SetCells(0, r, shop->GetCaption());
      g->SetCells(1, r, QStringLiteral("スタッフ数"));
      g->SetCells(1, r + 1, QStringLiteral("総売上"));
      for (int col = 2; col < columns; ++col) {
        int year = 0, month = 0;
        DecodeYearMonth(ColumnKeyOf(g->Objects(col, 0)), year, month);
        if (table.Locate(keyFields, {year, month, kOwnerShop, shop->ID(), kItemStaffCount})) {
          const double count = table.FieldByName(QStringLiteral("Value_Float")).AsFloat();
          g->SetCells(col, r, FormatFloat(QStringLiteral("0.0"), count) + QStringLiteral(" 人"));
          g->SetObjects(col, r, CellFlag(count > 0));
        }
        if (table.Locate(keyFields, {year, month, kOwnerShop, shop->ID(), kItemTotalSales})) {
          const Currency sales = table.FieldByName(QStringLiteral("Value_Currency")).AsCurrency();
          g->SetCells(col, r + 1, FormatCurr(QStringLiteral(",0"), sales));
          g->SetObjects(col, r + 1, CellFlag(sales > Currency()));
        }
      }
      r += 2;
    }
  // Two fixed columns need a third beside them, also for a range without months.
  g->SetColCount(std::max(columns, 3));
  g->SetRowCount(std::max(r, 2));
  g->SetFixedRows(1);
  g->SetFixedCols(2);
  g->SetColWidths(0, 120);
  g->SetColWidths(1, 120);
  g->InvalidateGrid();

  FillManagerGrid();
  FillCaptainGrid();
}

void TFormMonthlyDataForNelva::FillManagerGrid() { FillStaffShopGrid(GridManager, ManagedShopsOf); }

void TFormMonthlyDataForNelva::FillCaptainGrid() { FillStaffShopGrid(GridCaptain, CaptainShopsOf); }

void TFormMonthlyDataForNelva::FillStaffShopGrid(TStringGrid* grid, TShopList* (*shopsOf)(const TStaff*)) {
  ClearAnalyzeGrid(grid);
  grid->SetCells(0, 0, QStringLiteral("スタッフID"));
  grid->SetCells(1, 0, QStringLiteral("名前"));
  int longest = 2;
  int r = 1;
  if (AllStaffList)
    for (TStaff* staff : *AllStaffList) {
      const TShopList* shops = shopsOf(staff);
      if (!shops || shops->Count() == 0) continue;
      const int cells = 2 + shops->Count();
      longest = std::max(longest, cells);
      if (grid->ColCount() < cells) grid->SetColCount(cells);
      if (grid->RowCount() <= r) grid->SetRowCount(r + 1);
      grid->SetCells(0, r, QString::number(staff->ID()));
      grid->SetCells(1, r, staff->GetFullName());
      for (int i = 0; i < shops->Count(); ++i) grid->SetCells(2 + i, r, shops->GetItem(i)->GetCaption());
      ++r;
    }
  grid->SetColCount(std::max(longest + 1, 3));
  grid->SetRowCount(std::max(r, 2));
  grid->SetFixedRows(1);
  grid->SetFixedCols(2);
  grid->InvalidateGrid();
}

// ---- painting ---------------------------------------------------------------------------------

void TFormMonthlyDataForNelva::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TStringGrid* g = GridData;
  const QString text = g->Cells(col, row);
  if (row == 0) {
    PaintAnalyzeCell(canvas, rect, text, col == g->Col() ? clGridHeader : clGridHeaderLight, 1);
  } else if (col == 0) {
    // The second row of a shop reaches over the line above, so a shop's two rows read as one.
    const QRect area = text.isEmpty() ? rect.adjusted(0, -2, 0, 0) : rect;
    PaintAnalyzeCell(canvas, area, text, row == g->Row() ? clGridHeader : clGridHeaderLight, 0);
  } else if (col == 1) {
    PaintAnalyzeCell(canvas, rect, text, clGridFixed, 0);
  } else {
    TColor background = CellEntered(col, row) ? clWhite : clGridSalmon;
    if (col == g->Col() && row == g->Row()) background = clGridCurrentRow;
    PaintAnalyzeCell(canvas, rect, text, background, 2);
  }
}

void TFormMonthlyDataForNelva::GridDataSelectCell(int, int, bool&) { GridData->InvalidateGrid(); }

void TFormMonthlyDataForNelva::GridDataTopLeftChanged() { GridData->InvalidateGrid(); }

void TFormMonthlyDataForNelva::GridManagerDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row,
                                                   const QRect& rect) {
  const QString text = grid->Cells(col, row);
  if (row == 0)
    PaintAnalyzeCell(canvas, rect, text, clGridHeader, 1);
  else if (col == 0)
    PaintAnalyzeCell(canvas, rect, text, clGridHeaderLight, 2);
  else if (col == 1)
    PaintAnalyzeCell(canvas, rect, text, clGridFixed, 0);
  else
    PaintAnalyzeCell(canvas, rect, text, clWhite, 0);
}

void TFormMonthlyDataForNelva::GridManagerTopLeftChanged(TStringGrid* grid) { grid->InvalidateGrid(); }

TFormMonthlyDataForNelva* GetFormMonthlyDataForNelva() {
  static QPointer<TFormMonthlyDataForNelva> page;
  if (!page) page = CreateChildPage<TFormMonthlyDataForNelva>();
  return page;
}
