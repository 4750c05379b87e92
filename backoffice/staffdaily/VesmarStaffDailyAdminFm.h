#pragma once
// TFormStaffDailyAdmin "スタッフ成績入力管理": the input items of the staff daily values and
// their total groups. Items are added and edited through TDailyItemDlg ("入力項目"), marked
// deleted or restored (a deleted item stays in AllValueItems and its stored values stay);
// groups are added and edited through TDailyItemGroupDlg ("集計グループ") and deleted.
// Without the master-administration role the page is read-only, as its red label says: the
// changing buttons are off and a double click opens nothing.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPainter;
class QTabWidget;
class TJrelStringGrid;
class TStringGrid;
class TVesmarValueItem;
class TVesmarValueItemGroup;
class TVesmarValueItemGroupList;

// One item: the caption may change, the data type never (a new item is an integer item).
class TDailyItemDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TDailyItemDlg(QWidget* parent = nullptr);
  ~TDailyItemDlg() override;
  // On OK the working copy goes back into the item and the result is true.
  bool Execute(TVesmarValueItem* item);

  QLabel* LabelID = nullptr;
  QLineEdit* EBoxCaption = nullptr;
  QComboBox* ComboDataType = nullptr;

 private:
  std::unique_ptr<TVesmarValueItem> FItem;  // the working copy
};

// One group: its caption and its members among the enabled items, in list order.
class TDailyItemGroupDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TDailyItemGroupDlg(QWidget* parent = nullptr);
  bool Execute(TVesmarValueItemGroup* group);

  QLabel* LabelID = nullptr;
  QLineEdit* EBoxCaption = nullptr;
  QListWidget* CLBoxItems = nullptr;

 private:
  TVesmarValueItemGroup* FGroup = nullptr;  // not owned
};

class TFormStaffDailyAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormStaffDailyAdmin(QWidget* parent = nullptr);
  ~TFormStaffDailyAdmin() override;

  void RefreshPage() override;
  void UpdatePage() override;
  bool CanChange() const;

  void FillItemGrid();
  void FillGroupGrid();
  // The item or group of a grid row; nil for a row without one.
  TVesmarValueItem* RowItem(int row) const;
  TVesmarValueItemGroup* RowGroup(int row) const;
  // The delete button for the row's item: "項目削除" (tag 0) or "項目復活" (tag 1).
  void SelectItemRow(int row);
  TVesmarValueItemGroupList* Groups() const { return FGroups.get(); }

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDelClick();
  void ButtonAddGroupClick();
  void ButtonEditGroupClick();
  void ButtonDelWorkClick();

  QTabWidget* PageControl = nullptr;
  QWidget* SheetItem = nullptr;
  QWidget* SheetGroup = nullptr;
  TJrelStringGrid* GridItem = nullptr;
  TJrelStringGrid* GridGroup = nullptr;
  QCheckBox* CBoxShowAll = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonAddGroup = nullptr;
  TXvButton* ButtonEditGroup = nullptr;
  TXvButton* ButtonDelWork = nullptr;
  QLabel* LabelReadOnly = nullptr;

 private:
  void DrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  std::unique_ptr<TVesmarValueItemGroupList> FGroups;
};

TFormStaffDailyAdmin* GetFormStaffDailyAdmin();
TDailyItemDlg* GetDailyItemDlg();
TDailyItemGroupDlg* GetDailyItemGroupDlg();
