#pragma once
// TChartScoreItemSelectDlg "項目の選択": the score items the score chart shows, up to eight,
// chosen from 31 items of the score catalogue in two columns. The choice is [Chart]
// SelectedScores: Execute checks the items listed there, and OK stores the checked IDs in
// list order and writes the section at once. OK with more than eight checked says
// "選択できるのは8個までです" and leaves the dialog open; the label under the list counts the
// checked items as they are clicked.

#include "ui/controls/CustomSmallDlg.h"

#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class TVesmarScore;

class TChartScoreItemSelectDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TChartScoreItemSelectDlg(QWidget* parent = nullptr);
  ~TChartScoreItemSelectDlg() override;

  // Checks the items of [Chart] SelectedScores, shows the dialog; on OK stores the checked
  // items and gives true.
  bool Execute();
  // The IDs of the checked items in list order, as comma text.
  QString CheckedIDs() const;
  int CheckedCount() const;
  // The items offered, in list order (the first column, then the second).
  TVesmarScore* Items() const { return FItems.get(); }

  QWidget* CheckListItems = nullptr;
  QList<QCheckBox*> CheckBoxes;  // one per item, in list order
  QLabel* LabelSelectionInfo = nullptr;

  void CheckListItemsClickCheck();
  void ButtonOKClick();

 protected:
  void FormCreate() override;

 private:
  std::unique_ptr<TVesmarScore> FItems;
};

TChartScoreItemSelectDlg* GetChartScoreItemSelectDlg();
