#pragma once
// TFormMonthlyDataForNelva "月次入力データ確認": for the chain of the allowance add-on
// ([Salary] ForNelva), which shops have entered the two monthly figures its allowances
// depend on, month by month: the staff count (target item 18, "0.0 人") and the total sales
// (item 13, ",0") of each enabled shop's monthly target. A month whose figure is missing or
// not above 0 is drawn in the warning colour. Two further sheets list who manages which
// shops ("マネージャ情報") and who is shop manager of which shops ("店長情報"), from the
// staff list. The page only reads.
//
// A month-by-month page on the transition base: its month range only (the totals sheet, the
// selectors, print and export are hidden). Opened by the salary menu's "月データ確認".

#include "reports/VesmarCustomTransitionFm.h"

class QPainter;
class TShopList;
class TStaff;
class TStringGrid;

class TFormMonthlyDataForNelva : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormMonthlyDataForNelva(QWidget* parent = nullptr);

  TStringGrid* GridData = nullptr;     // on SheetTransition "月次データ"
  QWidget* SheetManager = nullptr;     // "マネージャ情報"
  TStringGrid* GridManager = nullptr;
  QWidget* SheetCaptain = nullptr;     // "店長情報"
  TStringGrid* GridCaptain = nullptr;

  // The flag a month cell of GridData carries: the figure is entered and above 0.
  bool CellEntered(int col, int row) const;

  // ---- hooks ----
  void InitControls() override;
  void UpdateTitle() override;
  void LoadTransitionData() override;

  // ---- own routines ----
  void FillManagerGrid();
  void FillCaptainGrid();

  // ---- handlers ----
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridDataSelectCell(int col, int row, bool& canSelect);
  void GridDataTopLeftChanged();
  void GridManagerDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  void GridManagerTopLeftChanged(TStringGrid* grid);

 private:
  // One row per staff member with at least one shop in shopsOf's list.
  void FillStaffShopGrid(TStringGrid* grid, TShopList* (*shopsOf)(const TStaff*));
};

TFormMonthlyDataForNelva* GetFormMonthlyDataForNelva();
