#pragma once
// TDMListDlg "DM一覧": the past campaigns whose recipients the campaign being edited leaves
// out. One row per campaign of the list given (the program-wide cache, walked under its
// lock), the mark of each as a check column drawn "○"; ticking the check or clicking any
// cell of a campaign's row reverses its mark, and marked rows are drawn in the selection
// colour. On OK the recipients of every marked campaign, in list order, are read from the
// tables and collected, so a customer on two marked campaigns is collected twice. The marks
// stay on the campaigns until the next load of past campaigns clears them.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class TCustomerList;
class TDMAction;
class TDMActionList;
class TJrelStringGrid;

class TDMListDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TDMListDlg(QWidget* parent = nullptr);
  ~TDMListDlg() override;

  // Keeps the list (not owned) and fills the grid.
  void SetList(TDMActionList* list);
  // True on OK; the collected customers are then read from CollectedCustomers.
  bool Execute();
  // The recipients of the marked campaigns (references to the campaigns' own copies).
  TCustomerList* CollectedCustomers() const { return FCollected.get(); }

  // The campaign of a grid row; nil for a row without one.
  TDMAction* RowCampaign(int row) const;
  // Reverses the mark of the row's campaign.
  void ToggleRow(int row);

  TJrelStringGrid* GridDM = nullptr;

 private:
  void FillGrid();
  void GridDMDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

  TDMActionList* FList = nullptr;
  std::unique_ptr<TCustomerList> FCollected;
};

TDMListDlg* GetDMListDlg();
