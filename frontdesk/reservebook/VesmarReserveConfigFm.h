#pragma once
// TFormReserveConfig ("予約設定"): which reservation book the shop uses, the time table, the
// reservation columns of each staff member and their order (staff book), the rows per slot
// and the reservation groups (group book). [Reserve] values change the settings object at
// once and are written to the main INI file when the page is left; columns, order and groups
// go to their tables at once. TReserveGroupEditor ("予約グループ") edits one group's name and
// members on a copy.

#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/pages/FormCustomChild.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>

#include <memory>

class TXvTimeEditor;

class TReserveGroupEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TReserveGroupEditor(QWidget* parent = nullptr);
  ~TReserveGroupEditor() override;
  // Edits a copy; on OK the copy goes back into the group and the result is true.
  bool Execute(TReserveGroup* group);
  void FillLists();
  void AddMember();     // "<< 追加"
  void RemoveMember();  // "削除 >>"

  QLineEdit* EditName = nullptr;
  QListWidget* ListMembers = nullptr;
  QListWidget* ListCandidates = nullptr;
  TXvButton* ButtonAddMember = nullptr;
  TXvButton* ButtonRemoveMember = nullptr;
  TReserveGroup* WorkGroup() const { return FWorkGroup.get(); }

 private:
  std::unique_ptr<TReserveGroup> FWorkGroup;
  std::unique_ptr<TStaffList> FCandidates;
};
TReserveGroupEditor* GetReserveGroupEditor();

class TFormReserveConfig : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormReserveConfig(QWidget* parent = nullptr);

  QRadioButton* RadioTypeA = nullptr;
  QRadioButton* RadioTypeB = nullptr;
  TXvTimeEditor* EditStartTime = nullptr;
  TXvTimeEditor* EditEndTime = nullptr;
  TXvSpinEdit* SpinSpan = nullptr;
  TXvButton* ButtonDefault = nullptr;  // "既定の設定"
  QGroupBox* GroupTypeB = nullptr;
  TXvSpinEdit* SpinRowsPerTime = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;
  QStackedWidget* Pages = nullptr;
  TStringGrid* GridStaff = nullptr;
  TStringGrid* GridGroup = nullptr;
  TXvButton* ButtonAddGroup = nullptr;
  TXvButton* ButtonEditGroup = nullptr;
  TXvButton* ButtonDeleteGroup = nullptr;

  void RefreshPage() override;
  void FormDeactivate() override;
  void ShowTableTypePage();
  void FillStaffGrid(int selectRow);
  void FillGroupGrid();
  // The edited "予約枠" text of a row: a whole number >= 0 is stored; false otherwise.
  bool SetMaxCountText(int row, const QString& text);
  void MovePermission(int step);  // "上へ" -1, "下へ" 1
  void ButtonAddGroupClick();
  void ButtonEditGroupClick();
  void ButtonDeleteGroupClick();
  void ButtonDefaultClick();
  bool Ready() const { return FReady; }

 private:
  bool FReady = false;
};
TFormReserveConfig* GetFormReserveConfig();
