/*
 * Shows the staff return counts of the data module in a single grid page with a line below that
 * explains the figure. A change of period or shop ends in LoadData, which has the module rebuild
 * its result set and then copies it into the grid. Printing and CSV export work from the grid, so
 * they give what was last loaded.
 */
#include "shopreports/frellin/VesmarAnalyzeForFrellinFm.h"

#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/frellin/VesmarAnalyzeForFrellinDm.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QTabWidget>

TFormAnalyzeForFrellin::TFormAnalyzeForFrellin(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForFrellin"));
  SetCaption(QStringLiteral("スタッフ別成績集計表"));
  PageMain = MakeSheetPageControl(ClientArea);
  SheetStaffTotal = AddSheetTab(PageMain, "SheetStaffTotal", QStringLiteral("スタッフ別成績集計"));
  GridData = MakeSheetGrid(SheetStaffTotal, "GridData");
  LabelBasis = MakeBasisLine(SheetStaffTotal);
  SheetStaffTotal->layout()->addWidget(LabelBasis);
  // This text puts the module's counting rule into words for the user: claims and the shop
  // customer left out, one count per visit, one for each previous staff member. A change to those
  // SQL statements has to be carried over here.
  SetBasisLine(LabelBasis, QStringLiteral("再来客数は、期間中の来店（クレーム来店・店舗客を除く）のうち、前回の来店をこのスタッフが"
                                          "担当した来店の数です。1回の来店は来店種別がいくつあっても1回と数え、前回の担当が"
                                          "2人なら2人それぞれに数えます（顧客種別の「再来」の客数とは別の数です）。"));
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int col, int row, bool& canSelect) {
    GridDataSelectCell(col, row, canSelect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

void TFormAnalyzeForFrellin::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // While this is true, LoadData returns before it touches the database, so setting the term mode
  // and tax type below cannot start a build. The old value comes back when the method ends.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTermMode(0);
  SetTaxType(0);
}

void TFormAnalyzeForFrellin::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  TDModuleAnalyzeForFrellin* dm = GetDModuleAnalyzeForFrellin();
  dm->BuildStaffReturnCount(StartShopID, EndShopID, StartDate, EndDate, TaxType);
  // Reads the rows the build has just left in the open set, so it has to follow the build
  // directly.
  FillSheetGrid(dm->CDSStaff, GridData, 80);
}

void TFormAnalyzeForFrellin::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormAnalyzeForFrellin::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, TermSheetPrintColor);
}

void TFormAnalyzeForFrellin::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

void TFormAnalyzeForFrellin::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  PaintTermSheetCell(GridData, canvas, col, row, rect);
}

// canSelect is left as it came, so this handler refuses no cell; it just has the whole grid
// painted again.
void TFormAnalyzeForFrellin::GridDataSelectCell(int, int, bool&) { GridData->InvalidateGrid(); }

TFormAnalyzeForFrellin* GetFormAnalyzeForFrellin() {
  // The pointer turns null when the page is destroyed, and the next call then makes a new one
  // instead of returning a dead page.
  static QPointer<TFormAnalyzeForFrellin> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForFrellin>();
  return page;
}
