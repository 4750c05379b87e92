#pragma once
// TFrameNumberedList: edits a list of numbered captions (add, rename, delete, move up and
// down) and reports each change through its events; it changes no record itself, the
// owner's handlers do. With FixedFirst the first item (a built-in record) stays first.

#include "core/model/NumberedObjects.h"
#include "ui/controls/XvButton.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;

using TNumberedItemModifyEvent =
    std::function<void(QObject* Sender, TNumberedObject* AItem, const QString& ACaption)>;

class TFrameNumberedList : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameNumberedList(QWidget* parent = nullptr);

  QString Title() const { return FTitle; }
  void SetTitle(const QString& title);
  TNumberedList* List() const { return FList; }
  void SetList(TNumberedList* list);
  void RefreshList();
  TNumberedObject* SelectedItem() const;

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDeleteClick();
  void ButtonMoveClick(int tag);

  int Tag = 0;
  bool FixedFirst = false;
  TNumberedItemModifyEvent OnAddItem, OnEditItem, OnDeleteItem;
  std::function<void(QObject* Sender)> OnIndexChange;

  QLabel* LabelTitle = nullptr;
  QListWidget* LBoxItems = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDelete = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;

 private:
  QString FTitle;
  TNumberedList* FList = nullptr;
};
