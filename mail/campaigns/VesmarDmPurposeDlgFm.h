#pragma once
// TDMPurposeDlg "DM登録": registers a campaign's responsible staff member, content type and
// purpose before the campaign is made (when [DM] NeedPurpose is on), or before a customer
// list is printed. OK refuses a missing staff member and a purpose of blanks only (the
// dialog stays open), then asks once more, since the values cannot be changed afterwards;
// only then does the campaign take them, with UpdateTime now. Cancel leaves the campaign as
// it was. The content type may stay empty. The staff list is this PC's shop's staff and the
// types are DMTypeList, both taken afresh at every Execute.

#include "ui/controls/CustomSmallDlg.h"

class QComboBox;
class QLineEdit;
class TDMAction;

class TDMPurposeDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TDMPurposeDlg(QWidget* parent = nullptr);

  bool Execute(TDMAction* campaign);
  void ButtonOKClick();

  QLabel* LabelCreateTime = nullptr;
  QComboBox* ComboStaffs = nullptr;
  QComboBox* ComboActionType = nullptr;
  QLineEdit* EBoxPurpose = nullptr;

 private:
  void FillLists();
  TDMAction* FCampaign = nullptr;
};

TDMPurposeDlg* GetDMPurposeDlg();
