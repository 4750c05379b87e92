/*
 * Shows one row of sales figures per staff member for a chosen range of days. A load has two
 * steps: the data module first writes the split for the range into a work table, then LoadData
 * copies that table into the grid, formatting the amounts for the tax display on the way.
 * Painting, printing and CSV export all work from the filled grid, so they show the figures of the
 * last load.
 */
#include "shopreports/tamsel/VesmarAnalyzeForTamselFm.h"

#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <algorithm>

TFormAnalyzeForTamsel::TFormAnalyzeForTamsel(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForTamsel"));
  SetCaption(QStringLiteral("成績集計表"));
  PageMain = MakeSheetPageControl(ClientArea);
  SheetStaffTotal = AddSheetTab(PageMain, "SheetStaffTotal", QStringLiteral("スタッフ別成績集計"));
  GridData = MakeSheetGrid(SheetStaffTotal, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  AttachSheetMouseSelection(GridData);
}

void TFormAnalyzeForTamsel::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // Initializing is true until this scope ends, so a load set off by one of the setters below
  // stops at the check in LoadData before any figures are built.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTermMode(0);
  // The figures cover every shop: no shop to choose, and the title says all shops.
  PanelOffice->hide();
  SetShop(nullptr);
  SetTaxType(TaxType);  // the option band follows the panels shown
}

void TFormAnalyzeForTamsel::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  TDModuleOriginal* dm = GetDModuleOriginal();
  dm->BuildStaffSalesSplit(StartDate, EndDate);

  TStringGrid* grid = GridData;
  // Old cells are blanked first: rows are reused, and an empty result would otherwise leave the
  // previous figures in row 1.
  for (int row = 0; row < grid->RowCount(); ++row)
    for (int col = 0; col < grid->ColCount(); ++col) {
      grid->SetCells(col, row, QString());
      grid->SetObjects(col, row, nullptr);
    }
  static const char* const headings[] = {"ID",           "名前",         "担当者売上",        "新規客売上",
                                         "指名客売上",   "指名以外売上", "前回担当再来客売上"};
  // money[i] goes to column 2 + i, so this order must match the headings from the third on:
  // NewSales (i = 1) lands in column 3 under 新規客売上.
  static const char* const money[] = {"TechSales", "NewSales", "NamedSales", "FreeSales", "LastStaffSales"};
  grid->SetColCount(7);
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  grid->SetDefaultColWidth(120);
  grid->SetColWidths(0, 32);
  for (int col = 0; col < 7; ++col) grid->SetCells(col, 0, QString::fromUtf8(headings[col]));

  TTable& table = dm->TableTool;
  TDataSetCloser closer(table);
  table.Close();
  table.SetTableName(QStringLiteral("~StaffTotal_Tamsel.db"));
  table.Open();
  int row = 1;
  for (table.First(); !table.Eof(); table.Next(), ++row) {
    if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
    grid->SetCells(0, row, QString::number(table.FieldByName(QStringLiteral("StaffID")).AsInteger()));
    grid->SetCells(1, row, table.FieldByName(QStringLiteral("Name")).AsString());
    for (int i = 0; i < 5; ++i)
      grid->SetCells(
          2 + i, row,
          FormatCurr(QStringLiteral(",0"), ToDisplayAmount(table.FieldByName(QString::fromLatin1(money[i])).AsCurrency())));
  }
  // row ends one past the last line filled: 3 staff members give 4 rows with the heading. With
  // none it is still 1, and the minimum of 2 keeps a blank line under the fixed row.
  grid->SetRowCount(std::max(row, 2));
}

void TFormAnalyzeForTamsel::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, TermSheetPrintColor);
}

void TFormAnalyzeForTamsel::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

void TFormAnalyzeForTamsel::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  PaintTermSheetCell(GridData, canvas, col, row, rect);
}

TFormAnalyzeForTamsel* GetFormAnalyzeForTamsel() {
  // QPointer turns null when the page is destroyed, so the next call makes a new page instead of
  // returning a dangling pointer.
  static QPointer<TFormAnalyzeForTamsel> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForTamsel>();
  return page;
}
