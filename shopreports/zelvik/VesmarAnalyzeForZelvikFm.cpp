/*
 * Shows the staff totals of the data module in a grid and prints or exports that grid. LoadData
 * hands the page's shop range and period to BuildStaffTotals, converts the amounts for the tax
 * display and then fills the grid; a change of shop runs the load again. Print and CSV read the
 * grid, not the data set, so they give what was last loaded.
 */
#include "shopreports/zelvik/VesmarAnalyzeForZelvikFm.h"

#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/zelvik/VesmarAnalyzeForZelvikDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QTabWidget>

TFormAnalyzeForZelvik::TFormAnalyzeForZelvik(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForZelvik"));
  SetCaption(QStringLiteral("成績集計表"));
  PageMain = MakeSheetPageControl(ClientArea);
  SheetStaffTotal = AddSheetTab(PageMain, "SheetStaffTotal", QStringLiteral("スタッフ別成績集計"));
  GridData = MakeSheetGrid(SheetStaffTotal, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintTermSheetCell(GridData, canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->InvalidateGrid(); };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

void TFormAnalyzeForZelvik::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  // During initialization the base class part runs but no totals are built.
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  TDModuleAnalyzeForZelvik* dm = GetDModuleAnalyzeForZelvik();
  dm->BuildStaffTotals(StartShopID, EndShopID, StartDate, EndDate);
  dm->CDSStaff.FieldByName(QStringLiteral("再来率")).DisplayFormat = QStringLiteral(",0.0%");
  // Must come between build and fill, as it rewrites the rows the grid is filled from.
  ApplyTaxMode();
  FillSheetGrid(dm->CDSStaff, GridData, 80);
}

// Converts in place, so it may run only once per build; a second run would convert amounts already
// converted. Choosing fields by currency type leaves ID, name and return rate alone.
void TFormAnalyzeForZelvik::ApplyTaxMode() {
  TMemDataSet& set = GetDModuleAnalyzeForZelvik()->CDSStaff;
  for (set.First(); !set.Eof(); set.Next()) {
    set.Edit();
    for (int i = 0; i < set.FieldCount(); ++i) {
      TField& f = set.Fields(i);
      if (f.DataType() == TFieldType::ftCurrency && !f.IsNull()) f.SetAsCurrency(ToDisplayAmount(f.AsCurrency()));
    }
    PostResultRow(set);
  }
  set.First();
}

void TFormAnalyzeForZelvik::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormAnalyzeForZelvik::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, TermSheetPrintColor);
}

void TFormAnalyzeForZelvik::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormAnalyzeForZelvik* GetFormAnalyzeForZelvik() {
  static QPointer<TFormAnalyzeForZelvik> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForZelvik>();
  return page;
}
