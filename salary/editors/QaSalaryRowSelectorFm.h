#pragma once
// TQaSalaryRowSelector ("明細行の選択"): picks rows to copy into a slip or a template, from a
// row list (the row library) or from the rows of one of several templates. It never changes
// the rows it shows; the callers make the copies. The sort of the row list (column and
// direction) is shared by every selector and kept for the program run.

#include "salary/model/QaSalaryClasses.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

class TQaSalaryRowSelector : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TQaSalaryRowSelector(QWidget* parent = nullptr);

  bool ExecuteLibrary(TQaSalaryRowList* rows);
  bool ExecuteTemplates(TQaSalarySlipList* templates);
  bool Execute();
  // The row of the first selected item, or none.
  TQaSalaryRow* GetSelectedRow() const;
  // The rows selected at OK, in list order (references into the shown rows).
  const QList<TQaSalaryRow*>& SelectedRows() const { return FSelectedRows; }

  // The sort of the row list for the program run: column (-1 unsorted) and direction.
  static int SortColumn;
  static bool SortDescending;
  // A click on a column header of the row list.
  void ListVRowsColumnClick(int column);

  int SelectorMode() const { return FSelectorMode; }

  QListWidget* ListVSlips = nullptr;
  QSplitter* SplitterSlips = nullptr;
  QTreeWidget* ListVRows = nullptr;
  QLabel* LabelRowInfo = nullptr;
  TXvButton* ButtonViewType = nullptr;
  QMenu* PopupViewType = nullptr;

 protected:
  bool FormCloseQuery() override;

 private:
  void SetMode(int mode);
  void SetRows(TQaSalaryRowList* rows);
  void SetTemplates(TQaSalarySlipList* templates);
  void FillRows();
  void FillTemplates();
  void SortRows();
  void ListVSlipsChange(QListWidgetItem* item);
  void ListVRowsChange(QTreeWidgetItem* item);
  void CollectSelection();

  TQaSalaryRowList* FShownRows = nullptr;
  TQaSalarySlipList* FShownTemplates = nullptr;
  int FSelectorMode = 1;
  QList<TQaSalaryRow*> FSelectedRows;
};
