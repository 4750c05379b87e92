#pragma once
// TListDialog ("項目の選択"): picks one record, or several, from any numbered list, shown as
// an owner-drawn list of captions with each record's description as tooltip. One dialog
// for the whole run (ListDialog()); it keeps Selection until SetMultiSelect is called again.
//
//   ListDialog()->SetMultiSelect(false);
//   ListDialog()->SetEnabledOnly(true);
//   ListDialog()->SetHeaderText(...);
//   ListDialog()->SetList(menus);
//   if (ListDialog()->Execute()) use(ListDialog()->GetSelectedItem());
//
// Single mode: the highlight is the current entry. Multi-select mode: a click adds the
// record to Selection or takes it out; the highlight is the membership in Selection.

#include "core/model/NumberedObjects.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QListWidget>

#include <memory>

class TListDialog : public TCustomSmallDlg {
  Q_OBJECT

 public:
  explicit TListDialog(QWidget* parent = nullptr);
  ~TListDialog() override;

  QListWidget* LBox = nullptr;

  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool value);
  TNumberedList* List() const { return FList; }  // not owned
  void SetList(TNumberedList* list);
  TNumberedList* Selection() const { return FSelection.get(); }  // not owning
  bool EnabledOnly() const { return FEnabledOnly; }
  void SetEnabledOnly(bool value);
  TColor SelectedColor() const { return FSelectedColor; }
  TColor SelectedFontColor() const { return FSelectedFontColor; }

  // The record of the current entry; nil when no entry is current.
  TNumberedObject* GetSelectedItem() const;
  bool Execute();

  void LBoxDrawItem(QPainter& canvas, int index, const QRect& rect);
  void LBoxMouseDown(Qt::MouseButton button, int x, int y);
  void LBoxKeyPress(int key);
  void LBoxDblClick();
  void LBoxKeyUp(int key);
  void LBoxMouseMove(int x, int y);
  // The caption of the entry at the index (within the list), for a list in virtual mode.
  QString LBoxData(int index) const;

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TNumberedObject* EntryRecord(int index) const;

  bool FMultiSelect = false;
  TNumberedList* FList = nullptr;
  std::unique_ptr<TNumberedList> FSelection;
  bool FEnabledOnly = false;
  TColor FSelectedColor = 0xF8B1D8;
  TColor FSelectedFontColor = clBlack;
};

// The one list picker, made on first use; freed when the application ends.
TListDialog* ListDialog();
void FreeListDialog();
