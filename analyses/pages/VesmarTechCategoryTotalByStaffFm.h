#pragma once
// TFormTechCategoryTotalByStaff "スタッフ別技術分類集計": a period page (free range) with one
// row per staff member of the shop (every member, disabled ones too; the whole staff for all
// shops) and, for every enabled technique category of the master, the count of the member's
// technique lines and their sales in the period. Two header rows: the category caption over
// its pair ("件数", "売上"), the pair's first cell carrying the category. Staff members of
// the slips who are not listed get a row too ("?[ID]" when the master no longer knows them);
// rows are sorted by staff ID. Lines of a category that is disabled (or unknown) show nowhere.
// Sales are converted from the way the period was entered to the tax display.

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QTabWidget;
class TStaffTotalList;
class TStringGrid;

class TFormTechCategoryTotalByStaff : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormTechCategoryTotalByStaff(QWidget* parent = nullptr);
  ~TFormTechCategoryTotalByStaff() override;

  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // How a cell looks on screen (the current row marked) or on paper.
  TAnalyzeCellStyle CellStyle(int col, int row, bool screen) const;
  TStaffTotalList* StaffTotals() const { return FStaffTotals.get(); }

  QTabWidget* PageMain = nullptr;
  QWidget* SheetTechCategoryByStaff = nullptr;
  TStringGrid* GridData = nullptr;

 private:
  std::unique_ptr<TStaffTotalList> FStaffTotals;
  bool FDestroying = false;
  // The shop range the grid was last loaded for (-1: not loaded).
  int FLoadedStartShopID = -1;
  int FLoadedEndShopID = -1;
};

TFormTechCategoryTotalByStaff* GetFormTechCategoryTotalByStaff();
