#pragma once
// TMoneyDlg "金額入力": the register money counted by coin and note. One row per piece
// (10000 yen down to 1 yen with [MoneyDialog] SortDesc, else 1 yen up), the count the only
// editable cell, its subtotal and the total beside it. The shared instance keeps its counts
// from one use to the next; ExecuteWithCounts loads the caller's counts first and gives
// them back on OK. A count that is not a number counts as 0; OK refuses a count outside
// 0 to 32767 (what a day's count table holds) with a message and stays open. On OK the
// sort order is written back to the settings.

#include "frontdesk/cashbook/VesmarCostClasses.h"
#include "platform/rtl/Currency.h"
#include "ui/controls/CustomSmallDlg.h"

class QCheckBox;
class QPainter;
class TJrelStringGrid;

class TMoneyDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMoneyDlg(QWidget* parent = nullptr);

  bool Execute();
  bool ExecuteWithCounts(TMoneyCount& counts);
  Currency GetTotal() const { return GetMoneyCountTotal(FCounts); }
  void SetCounts(const TMoneyCount& counts);
  const TMoneyCount& Counts() const { return FCounts; }

  // The piece index of a data row (0 for the header or no row).
  int RowIndex(int row) const;
  // Rows in the order of CBoxSortDesc, the counts written again.
  void BuildRows();
  // The count of a row as typed: stored on its piece, subtotal and total follow.
  void CountEntered(int row, const QString& text);
  // True when every count can be stored; else says which one cannot.
  bool ValidateCounts();
  void ButtonOKClick();

  TJrelStringGrid* GridMoney = nullptr;
  QLabel* LabelTotal = nullptr;
  QCheckBox* CBoxSortDesc = nullptr;

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void WriteCounts();
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  TMoneyCount FCounts{};
  bool FFilling = false;
};

TMoneyDlg* GetMoneyDlg();
