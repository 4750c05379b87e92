#pragma once
// TNelvaArrayViewer ("金額表"): shows one allowance table of the chain add-on in a grid:
// kind 0 the assistant allowance, 1 the shop-manager allowance (all nine productivity bands
// the calculation uses), 2 the executive allowance, 3 the manager allowance. Amounts ",0".

#include "ui/controls/CustomSmallDlg.h"

class TStringGrid;

class TNelvaArrayViewer : public TCustomSmallDlg {
  Q_OBJECT

 public:
  explicit TNelvaArrayViewer(QWidget* parent = nullptr);

  // Fills the grid with the kind's table, shows the dialog; true on OK.
  bool Execute(int kind);
  void ShowTable();
  int Kind() const { return FKind; }

  TStringGrid* GridData = nullptr;

 private:
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect, unsigned state);
  int FKind = 0;
};

TNelvaArrayViewer* GetNelvaArrayViewer();
