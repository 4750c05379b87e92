#pragma once
// TQaSalarySlipTemplateEditor: one salary-system template: its name, memo and ordered rows
// (added, edited, deleted, moved, or taken from the row library and other templates).
// Works on a copy: only OK hands the template back; nothing is stored here. A change that
// would close a loop among the rows (a move, a deletion, rows taken over, an edited row) is
// refused with a message naming the rows, and so is OK on such a template.
//
// TSalaryRowSelectDlg ("給与項目の選択"): one salary row picked out of any template of
// SalaryTemplates, shown as a tree of templates and their rows.

#include "salary/model/QaSalaryClasses.h"
#include "salary/model/QaSalaryConfig.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QTreeWidget;
class TQaSalaryRowSelector;
class TStringGrid;

class TQaSalarySlipTemplateEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TQaSalarySlipTemplateEditor(QWidget* parent = nullptr);
  ~TQaSalarySlipTemplateEditor() override;

  void SetTemplateList(TQaSalarySlipList* list) { FTemplateList = list; }
  void SetRowLibrary(TQaSalaryRowList* list) { FRowLibrary = list; }
  bool Execute(TQaSalarySlip* templ);
  TQaSalarySlip* WorkSlip() const { return FWorkSlip.get(); }
  TQaSalaryRowSelector* RowSelector() const { return FRowSelector; }
  // Paints a cell of a template grid (column 0 holds the rows) in this editor's colours.
  void DrawTemplateCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  // The scores the template's formulas read, one a line, in row order.
  QString RequiredScoresText() const;

  QLineEdit* EBoxCaption = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;
  TXvButton* ButtonRow = nullptr;
  TXvButton* SpeedButton8 = nullptr;
  TStringGrid* GridSalary = nullptr;
  QPlainTextEdit* MBoxMemo = nullptr;
  QMenu* PopupRow = nullptr;
  QMenu* PopupTool = nullptr;
  QAction* popAddFromLibrary = nullptr;
  QAction* popAddFromOtherTemplate = nullptr;
  QAction* popEdit = nullptr;
  QAction* popDelete = nullptr;
  QAction* popUp = nullptr;
  QAction* popDown = nullptr;

  // Handlers (public for the tests).
  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDelClick();
  void ButtonUpClick(int step);
  void popAddFromLibraryClick();
  void popAddFromOtherTemplateClick();
  void PopupToolPopup();
  void SpeedButton8Click();

 protected:
  bool FormCloseQuery() override;

 private:
  void ClearControls();
  void ShowTemplate();
  void FillRowGrid();
  void ShowRow(int gridRow);
  TQaSalaryRow* RowOfGrid(int row) const;
  void AddCopies(const QList<TQaSalaryRow*>& rows);

  std::unique_ptr<TQaSalarySlip> FWorkSlip;
  TQaSalaryConfig FConfig;
  TQaSalaryRowSelector* FRowSelector = nullptr;
  TQaSalarySlipList* FTemplateList = nullptr;
  TQaSalaryRowList* FRowLibrary = nullptr;
  bool FFilling = false;
};

class TSalaryRowSelectDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSalaryRowSelectDlg(QWidget* parent = nullptr);

  bool Execute();
  // The row of the selected node; none for nothing or a template node.
  TQaSalaryRow* GetSelectedRow() const;
  void FillTree();

  QTreeWidget* TreeVSalaryRow = nullptr;

 protected:
  void FormCreate() override;

 private:
  void TreeVSalaryRowChange();
};

// The one row select dialog, made on first use.
TSalaryRowSelectDlg* GetSalaryRowSelectDlg();
