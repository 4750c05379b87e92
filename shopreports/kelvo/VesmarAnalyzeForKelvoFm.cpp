/*
 * Shows the staff result figures of the data module in one grid and prints or exports that same
 * grid. A load runs the base class first, then lets the module rebuild its staff data set for the
 * page's shop range, period and tax display, and copies the set into the grid. A shop change
 * reaches the same path through RunLoadData. Printing and export read the grid alone, so they show
 * what the last load left there.
 */
#include "shopreports/kelvo/VesmarAnalyzeForKelvoFm.h"

#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/kelvo/VesmarAnalyzeForKelvoDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QTabWidget>

TFormAnalyzeForKelvo::TFormAnalyzeForKelvo(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForKelvo"));
  SetCaption(QStringLiteral("スタッフ別成績集計表"));
  PageMain = MakeSheetPageControl(ClientArea);
  SheetStaffTotal = AddSheetTab(PageMain, "SheetStaffTotal", QStringLiteral("スタッフ別成績集計"));
  GridData = MakeSheetGrid(SheetStaffTotal, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintTermSheetCell(GridData, canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->InvalidateGrid(); };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

void TFormAnalyzeForKelvo::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  // While Initializing is set, the load ends after the base class's part, so the module builds
  // nothing for a page that is still being set up.
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  TDModuleAnalyzeForKelvo* dm = GetDModuleAnalyzeForKelvo();
  dm->BuildStaffResults(StartShopID, EndShopID, StartDate, EndDate, TaxType);
  FillSheetGrid(dm->CDSStaff, GridData, 80);
}

void TFormAnalyzeForKelvo::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormAnalyzeForKelvo::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, TermSheetPrintColor);
}

void TFormAnalyzeForKelvo::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormAnalyzeForKelvo* GetFormAnalyzeForKelvo() {
  static QPointer<TFormAnalyzeForKelvo> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForKelvo>();
  return page;
}
