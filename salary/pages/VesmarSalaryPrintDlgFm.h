#pragma once
// TSalaryPrintDlg "給与明細印刷": the stored slips of one month for the staff members ticked,
// several slips to a sheet (stacked or side by side), each as its caption and a grid of its
// rows, with an optional remark column and memo area. The preview shows the sheet that
// starts at the line with the focus. The options live in SalaryConfig ([Salary] of the
// settings): the controls change it at once, and "印刷実行" writes it.
//
// Only members with a slip can be ticked. A sheet is as tall as its slips with their memo
// areas, so no memo is cut off at the foot of the sheet.

#include "salary/pages/CustomPrintDlgFm.h"

#include "ui/printing/VesmarGridPrinter.h"

#include <memory>
#include <vector>

class QCheckBox;
class QListWidget;
class QMenu;
class QAction;
class TStringGrid;
class TVesmarSalaryProject;
class TXvRadioGroup;
class TXvSpinEdit;
class TStaff;
class TQaSalarySlip;

class TSalaryPrintDlg : public TCustomPrintDlg {
  Q_OBJECT
 public:
  explicit TSalaryPrintDlg(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  ~TSalaryPrintDlg() override;

  QListWidget* CLBoxStaffs = nullptr;
  TXvButton* ButtonSelectAll = nullptr;
  TXvButton* ButtonUnSelectAll = nullptr;
  TXvButton* ButtonByShop = nullptr;
  TXvButton* ButtonByRank = nullptr;
  TXvButton* ButtonBySystem = nullptr;
  TXvSpinEdit* SBoxSlipCountPerPage = nullptr;
  TXvRadioGroup* RadioGridDirection = nullptr;
  QCheckBox* CBoxPrintMemo = nullptr;
  QCheckBox* CBoxDetail = nullptr;
  QCheckBox* CBoxPrintShop = nullptr;
  QCheckBox* CBoxPrintRank = nullptr;
  QCheckBox* CBoxPrintSystem = nullptr;
  QMenu* PopupSelect = nullptr;

  TVesmarSalaryProject* Project = nullptr;  // set by the caller, not owned
  TVesmarGridPrinter GridPrinter;
  // The grids of the sheets being built (one preview or print run).
  std::vector<std::unique_ptr<TStringGrid>> SlipGrids;

  int Execute() override;
  void DoPrint() override;
  void DoPreview() override;
  void ButtonOKClick() override;

  void ButtonSelectAllClick(TXvButton* button);
  void ButtonByShopClick(TXvButton* button);
  void SelectStaffsBy(QAction* item);
  void SBoxSlipCountPerPageChange();
  void RadioGridDirectionClick();
  // The staff member of a line of CLBoxStaffs.
  TStaff* LineStaff(int line) const;
  // The caption of a slip block.
  QString SlipBlockCaption(TStaff* member, const TQaSalarySlip* slip) const;
  // The grid printer's callbacks: a slip grid's cell, and the memo area below a slip's grid
  // (Y moves below it).
  static void SlipCellFormat(TStringGrid* grid, int col, int row, TCellParam& param);
  void DrawSlipMemo(TGridParam* block, QPainter& canvas, int& X, int& Y);

 private:
  void ApplyConfig();
  void FillStaffList();
  void SelectAllStaffs(bool Tick);
  void BuildShopMenu();
  void BuildRankMenu();
  void BuildSystemMenu();
  void PrepareGrids();
  void FreeGrids();
  // The slip grid of the member added to GridPrinter; false without a slip.
  bool AddSlipGrid(TStaff* member);
  // Before a print or a preview: a ticked member with a slip, else a warning that says why
  // nothing can be printed (no slip made yet, or nobody ticked) and EAbort.
  void CheckSlipsToPrint(int fromLine) const;
  // The sheet sized to the grids collected, memo areas included.
  void SizeSheet();
  int FMenuTag = 0;
};

// The one dialog, made on first use.
TSalaryPrintDlg* GetSalaryPrintDlg();
