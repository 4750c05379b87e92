#pragma once
// TDistributionListDlg "分配比率設定": whether several staff members can be entered on one menu
// line, how many at most, whether the main staff member goes first, and the default share of
// each position for 1 .. N staff members ([StaffDistribution] and Distribute_Def.db).
// Read-only without the master-administration role. The shares are edited on a copy (Rates)
// and given back to DistributionList, and saved, only on OK; every bad cell and every staff
// count whose shares do not add up to 100 % is listed in one message.

#include "ui/controls/CustomSmallDlg.h"

#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class TStringGrid;
class TXvSpinEdit;

class TDistributionListDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TDistributionListDlg(QWidget* parent = nullptr);

  QCheckBox* CBoxEnabled = nullptr;
  TXvSpinEdit* SBoxMaxCount = nullptr;
  QComboBox* ComboApplyMainStaffToFirst = nullptr;
  TStringGrid* GridDistribution = nullptr;
  QLabel* LabelMaxCount = nullptr;

  // The edited copy: Rates[n - 1] holds the n rates of the staff count n.
  std::vector<std::vector<double>> Rates;

  bool Execute();
  void SetReadOnly(bool value) override;
  void FillControls();
  void UpdateControls();
  void SBoxMaxCountChange();
  // The message lines of the grid as it stands (empty when every row is right); fills Rates.
  QStringList Validate();
  void ButtonOKClick(QObject* sender);
};

TDistributionListDlg* GetDistributionListDlg();
void FreeDistributionListDlg();  // tests
