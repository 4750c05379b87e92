/*
 * Builds and fills a grid with one row per staff member and two columns per enabled technique
 * category, and prints or exports that same grid. LoadData lays out the columns first, lets the
 * data module add its totals to FStaffTotals, then writes the sorted entries as rows. The cell
 * texts are the common source for painting, printing and CSV, while CellStyle supplies the look
 * for both screen and paper. ShopChanged compares the chosen shop range with the one noted at the
 * end of the last load.
 */
#include "analyses/pages/VesmarTechCategoryTotalByStaffFm.h"

#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

TFormTechCategoryTotalByStaff::TFormTechCategoryTotalByStaff(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FStaffTotals(std::make_unique<TStaffTotalList>()) {
  setObjectName(QStringLiteral("FormTechCategoryTotalByStaff"));
  SetCaption(QStringLiteral("スタッフ別技術分類集計"));
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetTechCategoryByStaff = new QWidget;
  SheetTechCategoryByStaff->setObjectName(QStringLiteral("SheetTechCategoryByStaff"));
  auto* sheet = new QVBoxLayout(SheetTechCategoryByStaff);
  GridData = MakeAnalyzeGrid(SheetTechCategoryByStaff, "GridData", false);
  GridData->SetColCount(3);
  GridData->SetRowCount(3);
  GridData->SetFixedCols(1);
  GridData->SetFixedRows(2);
  sheet->addWidget(GridData, 1);
  PageMain->addTab(SheetTechCategoryByStaff, QStringLiteral("スタッフ別技術分類集計表"));
  // The text is read from the grid at paint time, so a load needs no more than new cell texts and
  // an InvalidateGrid to show.
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), CellStyle(col, row, true), GridData->font());
  };
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PageMain, 1);
}

// The flag makes LoadData return at once should it still be called during teardown. The destructor
// sits here because the header merely forward-declares TStaffTotalList, which the unique_ptr must
// see complete.
TFormTechCategoryTotalByStaff::~TFormTechCategoryTotalByStaff() { FDestroying = true; }

void TFormTechCategoryTotalByStaff::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // All shops chosen again while the grid shows them is no change, as one shop chosen again is not.
  const bool shown = FLoadedStartShopID == StartShopID && FLoadedEndShopID == EndShopID;
  if (!Initializing && !shown) RunLoadData();
}

void TFormTechCategoryTotalByStaff::LoadData() {
  if (FDestroying) return;
  TFormCustomTermAnalyze::LoadData();
  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  g->SetCells(0, 0, QStringLiteral("スタッフ名"));

  // The listed staff go in before the data module runs, so a member without any figures still gets
  // a row.
  FStaffTotals->ClearTotals();
  FStaffTotals->AddStaffs(Shop ? Shop->StaffList() : AllStaffList);

  QList<TVesmarCategory*> categories;
  if (TechCategoryList)
    for (TVesmarCategory* category : *TechCategoryList)
      if (category->GetEnabled()) categories << category;
  // Category k takes columns 2k+1 (count) and 2k+2 (sales) after the name column: four categories
  // give 9 columns. The minimum of 3 keeps an empty pair when no category is enabled.
  const int colCount = std::max(3, 1 + 2 * static_cast<int>(categories.size()));
  g->SetColCount(colCount);
  g->SetFixedCols(1);
  g->SetColWidths(0, 120);
  for (int c = 1; c < colCount; ++c) g->SetColWidths(c, c % 2 ? 48 : 64);
  for (int k = 0; k < categories.size(); ++k) {
    g->SetObjects(2 * k + 1, 0, categories[k]);
    g->SetCells(2 * k + 2, 0, categories[k]->GetCaption());
    g->SetCells(2 * k + 1, 1, QStringLiteral("件数"));
    g->SetCells(2 * k + 2, 1, QStringLiteral("売上"));
  }

  GetDModuleTechAnalyze()->LoadStaffCategoryTotals(StartShopID, EndShopID, StartDate, EndDate, FStaffTotals.get());
  // Sorted after the load, because the load can append staff who were not in the list above.
  FStaffTotals->SortByID();

  // Two header rows plus one per entry. The minimum of 3 leaves a row below the fixed ones when
  // there is no staff.
  const int rowCount = std::max(3, 2 + FStaffTotals->Count());
  g->SetRowCount(rowCount);
  g->SetFixedRows(2);
  for (int i = 0; i < FStaffTotals->Count(); ++i) {
    const TNumberedObject* entry = FStaffTotals->GetItem(i);
    const int row = 2 + i;
    g->SetCells(0, row, entry->GetCaption());
    const auto* totals = static_cast<const TTotalDetailList*>(entry->RelativeObject());
    if (!totals) continue;
    for (const TTotalDetail* total : *totals) {
      // Totals are matched to columns by category ID. The third enabled category (k = 2) yields
      // column 5 for the count and 6 for the sales.
      int col = -1;
      for (int k = 0; k < categories.size() && col < 0; ++k)
        if (categories[k]->ID() == total->ID()) col = 2 * k + 1;
      if (col < 0) continue;  // a category without columns (disabled or unknown)
      g->SetCells(col, row, FormatFloat(QStringLiteral(",0"), static_cast<double>(total->GroupCustomerCount)));
      // The amount is converted to the tax display first and rounded to whole yen afterwards.
      g->SetCells(col + 1, row, FormatFloat(QStringLiteral(",0"), RoundCurrencyToYen(ToDisplayAmount(total->TechSales)).ToExtended()));
    }
  }
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
  FLoadedStartShopID = StartShopID;
  FLoadedEndShopID = EndShopID;
}

TAnalyzeCellStyle TFormTechCategoryTotalByStaff::CellStyle(int col, int row, bool screen) const {
  // The current row is tested first so that its mark overrides the label and figure colours; the
  // header rows are left out of it.
  if (screen && row >= 2 && row == GridData->Row()) return {clGridCurrentRow, static_cast<uint8_t>(col == 0 ? 0 : 2)};
  if (row == 0) return {clGridHeader, 0, false, col > 0 && col % 2 == 0 ? 2 : 0, 0};
  if (row == 1) {
    if (col == 0) return {clGridHeader, 1, false, 0, 2};
    return {col % 2 ? clGridFixed : clGridFixedGreen, 1};
  }
  if (col == 0) return {clGridRowLabel, 0};
  return {clWhite, 2};
}

void TFormTechCategoryTotalByStaff::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  PrintGridReport(nullptr, Param, Caption() + u' ' + Title(), GridData,
                  [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
                    // Passing false for the screen keeps the current row's mark off the paper.
                    StyleAnalyzePrintCell(CellStyle(col, row, false), cell);
                  });
}

void TFormTechCategoryTotalByStaff::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormTechCategoryTotalByStaff* GetFormTechCategoryTotalByStaff() {
  // QPointer turns null when the page is destroyed, so the next call makes a new page instead of
  // returning a dangling one.
  static QPointer<TFormTechCategoryTotalByStaff> page;
  if (!page) page = CreateChildPage<TFormTechCategoryTotalByStaff>();
  return page;
}
