#pragma once
// TFormDistributionTotal "スタッフ別売上": the sales that shared slip lines credit to each staff
// member ("Slip_MS.db", one row per staff position of a technique or retail line, written by
// the slip save), opened by "スタッフ成績" of panels 5 and 25 of the shop-report menu.
//
// Tab "スタッフ別売上" (GridStaffSales): per staff member the technique and retail shares of the
// shop range and period, the distinct slips (by shop and number) and the distinct technique
// menus of the shares. The rows are the active staff of the page's shop (all shops: the
// global active list) and every staff member of the master with shares there, in ID order.
// Tab "技術メニュー売上"
// (GridTechMenu): the same rows, one column per technique menu of [StaffMenuTotal] TechMenus
// (read from the INI file each time, menus the master does not know left out), with the
// staff member's shares of that menu in every shop. "技術メニュー" opens the menu-total
// settings dialog and refills the second tab when it is confirmed.
//
// The shares are stored without tax: both tabs add the tax at the legal rate of the period's
// first day when the display is with tax. Print and export take the grid of the shown tab.
// While no distribution rate is set, a line under the tabs says why every share is 0.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QLabel;
class QTabWidget;
class TStaffList;
class TStringGrid;
class TVesmarMenuList;

class TFormDistributionTotal : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormDistributionTotal(QWidget* parent = nullptr);
  ~TFormDistributionTotal() override;

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffSales = nullptr;
  QWidget* SheetTechMenu = nullptr;
  TStringGrid* GridStaffSales = nullptr;
  TStringGrid* GridTechMenu = nullptr;
  TXvButton* ButtonReturnRateConfig = nullptr;  // "技術メニュー"
  TXvButton* ButtonSpacer = nullptr;            // disabled and hidden: a gap
  QLabel* LabelBasis = nullptr;                 // under the tabs: what the columns count

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;

  void InitTechMenuGrid();
  void LoadTechMenus();
  void FillTechMenuGrid();
  // The row from 1 whose staff has the ID, 0 when none.
  int FindStaffRow(int staffID) const;
  // The column from 2 whose menu has the ID, -1 when none.
  int FindMenuColumn(int menuID) const;
  void FitMenuColumnWidths();
  void ButtonReturnRateConfigClick();
  // Cell colours of the printout: the heading row, the ID column, the figures right-aligned.
  void GetPrintCellParam(int col, int row, TCellParam& param) const;

  // The grid of the shown tab.
  TStringGrid* ActiveGrid() const;
  TStaffList* StaffList() const { return FStaffList.get(); }
  TVesmarMenuList* MenuList() const { return FMenuList.get(); }

 private:
  void PaintCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  // A tax-exclusive share for the display, at the legal rate of the period's first day.
  Currency DisplayShare(Currency amount) const;
  std::unique_ptr<TStaffList> FStaffList;      // not owning
  std::unique_ptr<TVesmarMenuList> FMenuList;  // not owning
};

// The one page, made on first use.
TFormDistributionTotal* GetFormDistributionTotal();
