#pragma once
// TFormStaffMenuTotal "スタッフ集計表": for a period and shop, how often each staff member sold
// each of the configured menus: technique menus (mode 0, [StaffMenuTotal] TechMenus) or
// retail items (mode 1, ItemMenus), as sales ("メニュー別集計": technique lines counted,
// retail quantities added up) or as approaches ("アプローチ集計": the approach counts added
// up), staff down, menus across in the configured order.
//
// Every load reads [StaffMenuTotal] again. IDs that the mode's master list does not hold are
// dropped (also from the columns: they never get counts), and a menu listed twice gets one
// column. The rows are the staff of the analysed shop (every staff member for all shops); a
// member of another shop with counts gets a row of his own. With ShowTotal, a total column
// and a total row "合計", the corner holding the grand total. Counts only: no tax display.
// "設定" opens the settings dialog and reloads when it is confirmed.

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QLabel;
class QTabWidget;
class TStaffList;
class TStringGrid;
class TVesmarMenuList;

class TFormStaffMenuTotal : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStaffMenuTotal(QWidget* parent = nullptr);
  ~TFormStaffMenuTotal() override;

  // ---- hooks ----
  void RefreshPage() override;
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // ---- operations ----
  // 0 technique menus, 1 retail items: stored and the title updated; the caller shows the page.
  void SetMode(int mode);
  // The approach sheet in front (else the sales sheet).
  bool ApproachSheetInFront() const;
  // The statement of the counts for the mode and sheet over the comma list of menu IDs.
  QString CountSQL(const QString& idList) const;
  TAnalyzeCellStyle CellStyle(int col, int row, bool screen) const;

  // ---- handlers ----
  void PageMainChange();
  void ButtonReturnRateConfigClick();

  // ---- state ----
  int Mode = 0;
  TVesmarMenuList* MenuList() const { return FMenuList.get(); }  // not owning
  TStaffList* StaffList() const { return FStaffList.get(); }     // not owning

  // ---- controls ----
  TXvButton* ButtonReturnRateConfig = nullptr;  // "設定"
  QTabWidget* PageMain = nullptr;
  QWidget* SheetMenu = nullptr;
  QWidget* SheetAP = nullptr;
  TStringGrid* GridData = nullptr;
  // Shown while no menu is chosen for the total: says where they are chosen.
  QLabel* LabelNoMenus = nullptr;

 private:
  void LoadMenuTotals();
  std::unique_ptr<TVesmarMenuList> FMenuList;
  std::unique_ptr<TStaffList> FStaffList;
};

TFormStaffMenuTotal* GetFormStaffMenuTotal();
