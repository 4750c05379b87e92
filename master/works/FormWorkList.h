#pragma once
// TFormWorkList "作業一覧": the work items by visit type and by technique category, and the
// work groups with the works that belong to no group. TWorkDlg edits a work on a copy;
// TWorkGroupDlg edits a group's name and members on a copy. A saved work keeps its ID: the
// ID field is shown but never editable, so no other work's row can be overwritten.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabBar;
class QTabWidget;
class TStringGrid;
class TVesmarWork;
class TVesmarWorkGroup;

class TWorkDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TWorkDlg(QWidget* parent = nullptr);
  ~TWorkDlg() override;
  bool Execute(TVesmarWork* work);
  bool CategoryChanged() const { return FCategoryChanged; }
  void LoadControls();
  TVesmarWork* Work() const { return FWork.get(); }

  QComboBox* ComboVisitType = nullptr;
  QComboBox* ComboCategory = nullptr;
  QLineEdit* EBoxWorkID = nullptr;
  QLineEdit* EBoxCaption = nullptr;
  QLineEdit* EBoxPoint = nullptr;
  QLineEdit* EBoxPrice = nullptr;
  QSpinBox* SBoxMinutes = nullptr;
  QLabel* LabelNo = nullptr;

 protected:
  void FormCreate() override;

 private:
  std::unique_ptr<TVesmarWork> FWork;
  bool FCategoryChanged = false;
  bool FLoading = false;
};

class TWorkGroupDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TWorkGroupDlg(QWidget* parent = nullptr);
  ~TWorkGroupDlg() override;
  void SetGroup(TVesmarWorkGroup* group);
  bool Execute();
  TVesmarWorkGroup* Group() const { return FGroup.get(); }
  void LoadUngrouped();
  void LoadGroup();
  void ButtonAddClick();
  void ButtonRemoveClick();
  void ButtonRemoveAllClick();

  QLineEdit* EboxCaption = nullptr;
  QListWidget* LBoxNoGrouped = nullptr;
  QListWidget* LBoxWorks = nullptr;

 protected:
  void FormCreate() override;

 private:
  std::unique_ptr<TVesmarWorkGroup> FGroup;
  QList<TVesmarWork*> FUngrouped;
};

// A work's line in the group lists: name + "（category）", or "[ID]" + name without one.
QString WorkListItemText(const TVesmarWork* work);
// Every member's line, each followed by two blanks.
QString GroupWorksText(const TVesmarWorkGroup* group);

class TFormWorkList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormWorkList(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;
  void FillWorkGrid();
  void FillCategoryWorkGrid();
  void FillGroupGrid();
  void FillUngroupedGrid();
  void SetWorkRow(TStringGrid* grid, int row, TVesmarWork* work);
  TStringGrid* ActiveWorkGrid() const;

  void ButtonAddWorkClick();
  void ButtonEditWorkClick();
  void ButtonDeleteWorkClick();
  void ButtonAddGroupClick();
  void ButtonEditGroupClick();
  void ButtonDeleteGroupClick();
  void ButtonMoveClick(int tag);  // 1 down, -1 up
  void SelectWorkRow(TStringGrid* grid, int row);

  QLabel* LabelReadOnly = nullptr;
  QTabWidget* PageControl = nullptr;
  QTabBar* TabVisitType = nullptr;
  QTabBar* TabCategory = nullptr;
  TStringGrid* GridWork = nullptr;
  TStringGrid* GridCategoryWork = nullptr;
  TStringGrid* GridGroup = nullptr;
  TStringGrid* GridUngrouped = nullptr;
  QLabel* LabelUngrouped = nullptr;
  TXvButton* ButtonAddWork = nullptr;
  TXvButton* ButtonEditWork = nullptr;
  TXvButton* ButtonDeleteWork = nullptr;
  TXvButton* ButtonAddGroup = nullptr;
  TXvButton* ButtonEditGroup = nullptr;
  TXvButton* ButtonDeleteGroup = nullptr;
  TXvButton* ButtonDown = nullptr;
  TXvButton* ButtonUp = nullptr;

 private:
  void InitWorkGrid(TStringGrid* grid);
  void DrawCell(TStringGrid* grid, QPainter& p, int col, int row, const QRect& r);
  void SheetChanged();
  void RefillShown();
};

TFormWorkList* GetFormWorkList();
TWorkDlg* GetWorkDlg();
TWorkGroupDlg* GetWorkGroupDlg();
