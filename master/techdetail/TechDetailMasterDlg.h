#pragma once
// TTechDetailMasterDlg "施術詳細項目設定": adds, renames, disables and restores the items of
// the four treatment-detail lists (rods, waiting times, memos, styles), changing the global
// lists in place. Only a PC with the master-administration role changes them; elsewhere the
// dialog opens read-only.

#include "ui/controls/CustomSmallDlg.h"

#include "core/model/NumberedObjects.h"

class QCheckBox;
class QListWidget;

class TTechDetailMasterDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TTechDetailMasterDlg(QWidget* parent = nullptr);

  bool Execute();
  void RefreshLists();
  void SetReadOnly(bool value) override;
  // Column 1 rods, 2 waiting times, 3 memos, 4 styles.
  TNumberedList* ListOf(int column) const;
  QListWidget* ListBox(int column) const { return FBoxes[column - 1]; }
  TXvButton* DeleteButton(int column) const { return FDelete[column - 1]; }
  TNumberedObject* SelectedItem(int column) const;
  void SelectItem(int column, int row);

  void ButtonAddClick(int column);
  void ButtonDeleteClick(int column);
  void ButtonEditClick(int column);

  QCheckBox* CBoxShowDeleted = nullptr;

 protected:
  void FormCreate() override;

 private:
  bool Save(int column, TNumberedObject* item);
  QListWidget* FBoxes[4] = {};
  TXvButton* FAdd[4] = {};
  TXvButton* FDelete[4] = {};
  TXvButton* FEdit[4] = {};
};

TTechDetailMasterDlg* GetTechDetailMasterDlg();
