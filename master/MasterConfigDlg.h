#pragma once
// TMasterConfigDlg "マスター管理設定": the small dialog behind the master-configuration
// button of the data-administration hub. It only warns that changing where master data is
// entered may upset the program; where it is entered follows the PC's roles (the master-
// administration role of the settings), which this dialog does not change: neither OK nor
// Cancel writes any setting.

#include "ui/controls/CustomSmallDlg.h"

class QLabel;

class TMasterConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMasterConfigDlg(QWidget* parent = nullptr);

  QLabel* LabelWarning = nullptr;

  // Shows the dialog modally; true when it was closed with OK.
  bool Execute();

 protected:
  void FormCreate() override;
};

// The one dialog, made on first use.
TMasterConfigDlg* GetMasterConfigDlg();
