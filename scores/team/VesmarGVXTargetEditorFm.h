#pragma once
// TGVXTargetEditor "目標設定": a shop's monthly team target of the partner organisation: the
// overall figures and, for each of the four teams, its figures and its leader. It works on its
// own copy of the target: Execute copies the caller's target in, and on OK the caller copies
// the dialog's Target back (Assign); Cancel leaves the caller's target as it was.
//
// The leader lists offer "（未設定）" (no leader) and the staff of the dialog's list: the
// working staff of this PC's shop (of every shop without one), plus any leader shown who is
// not in it (a staff member who left the shop), who stays offered from then on. Putting a
// target into the controls writes nothing back; every value typed afterwards is written at
// once to the field of the control's Tag. Enter moves to the next control.

#include "ui/controls/CustomSmallDlg.h"

#include <QList>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class TGVXTarget;
class TNValEdit;
class TNValEditC;
class TStaff;
class TStaffList;
class TXvSpinEdit;

class TGVXTargetEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TGVXTargetEditor(QWidget* parent = nullptr);
  ~TGVXTargetEditor() override;

  // Shows a copy of the target; true when closed with OK (the edited copy is Target).
  bool Execute(const TGVXTarget* target);

  std::unique_ptr<TGVXTarget> Target;
  std::unique_ptr<TStaffList> StaffList;  // not owning

  // ---- controls ----
  QGroupBox* GroupGeneral = nullptr;
  TXvSpinEdit* SBoxCustomerCount = nullptr;
  TNValEditC* NBoxTechSales = nullptr;
  TNValEditC* NBoxItemSales = nullptr;
  TNValEditC* NBoxTotalSales = nullptr;
  TNValEditC* NBoxSalesPerCustomer = nullptr;
  QGroupBox* GroupGathering = nullptr;
  TXvSpinEdit* SBoxLeafCount = nullptr;
  TXvSpinEdit* SBoxBillCount = nullptr;
  QComboBox* ComboLeaderOfGathering = nullptr;
  QGroupBox* GroupFront = nullptr;
  TXvSpinEdit* SBoxIntroduceCardCount = nullptr;
  TXvSpinEdit* SBoxIntroduceCount = nullptr;
  TNValEdit* NBoxTotalCountRate = nullptr;
  TNValEdit* NBoxNewCountRate = nullptr;
  TXvSpinEdit* SBoxApproachCount = nullptr;
  TNValEditC* NBoxApproachSales = nullptr;
  QComboBox* ComboLeaderOfFront = nullptr;
  QGroupBox* GroupMaterial = nullptr;
  TNValEdit* NBoxMaterialRate = nullptr;
  TNValEditC* NBoxItemSalesOfMaterial = nullptr;  // hidden with its label
  QLabel* LabelItemSalesOfMaterial = nullptr;
  QComboBox* ComboLeaderOfMaterial = nullptr;
  QGroupBox* GroupEducation = nullptr;
  TNValEdit* NBoxNewReturnRate = nullptr;
  TNValEdit* NBoxRetReturnRate = nullptr;
  TNValEdit* NBoxFixReturnRate = nullptr;
  TNValEdit* NBoxAllReturnRate = nullptr;
  TNValEdit* NBoxPermRate = nullptr;
  TNValEdit* NBoxColorRate = nullptr;
  TNValEdit* NBoxTreatmentRate = nullptr;
  QComboBox* ComboLeaderOfEducation = nullptr;

  // ---- operations and handlers ----
  void FillLeaderLists();
  void ShowTarget();
  void SelectLeader(QComboBox* combo, TStaff* leader);
  // Writes the value of the control (by its Tag) into the target, unless loading.
  void SBoxLeafCountChange(QWidget* control);
  void ComboLeaderOfGatheringChange(QComboBox* combo);
  // The Tag of a value control or leader list.
  static int TagOf(const QWidget* control);

 protected:
  void FormCreate() override;

 private:
  void FillLeaderList(QComboBox* combo);
  QList<QWidget*> FValueControls;
  bool FLoading = false;
};

TGVXTargetEditor* GetGVXTargetEditor();
