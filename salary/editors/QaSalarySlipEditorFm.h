#pragma once
// TQaSalarySlipEditor: one staff member's salary slip of a month, checked and completed
// before it is stored: typed amounts and remarks (the totals and the rows whose formulas
// name other rows follow at once), the full recalculation, row operations, the formula of a
// row shown, and the score values corrected or loaded from a file. Works on a copy of the
// slip: only OK hands it back. A change that would close a loop among the rows (a move, a
// deletion, a row taken over, an edited row) is refused with a message naming the rows, and
// so is OK on such a slip. The line under the rows (LabelTotals) gives 総支給額 − 控除計 ＝
// 差引支給額 as the slip list shows them, or, on a slip without rows and salary system, where
// the system is assigned.

#include "salary/model/QaSalaryClasses.h"
#include "salary/model/QaSalaryConfig.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QTabWidget;
class TQaSalaryRowSelector;
class TStringGrid;

class TQaSalarySlipEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TQaSalarySlipEditor(QWidget* parent = nullptr);
  ~TQaSalarySlipEditor() override;

  bool Execute(TQaSalarySlip* slip);
  void SetSlip(const TQaSalarySlip* slip);
  TQaSalarySlip* WorkSlip() const { return FWorkSlip.get(); }
  TQaSalaryRowSelector* RowSelector() const { return FRowSelector; }

  // Offered by "行リストから追加..." and "テンプレートから追加..." (not owned).
  TQaSalaryRowList* RowLibrary = nullptr;
  TQaSalarySlipList* TemplateList = nullptr;
  // The score items shown: comma-separated score-table columns (item i is column i + 4);
  // empty shows every item.
  QString ScoreColumns;

  // Paints a cell of a slip grid (column 0 holds the salary rows) in this window's colours.
  void DrawSlipCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  // The typed amount: commas dropped, a 32-bit whole number of yen; anything else gives 0
  // and false.
  static bool ParseAmount(TQaSalaryRow* row, const QString& text);

  QTabWidget* PageMain = nullptr;
  TXvButton* ButtonCalc = nullptr;
  TXvButton* ButtonRow = nullptr;
  QLabel* PanelInfo = nullptr;
  QLabel* LabelTotals = nullptr;  // the pay totals, or where a missing salary system is set
  QCheckBox* CBoxDetail = nullptr;
  TStringGrid* GridSalary = nullptr;
  TStringGrid* GridScore = nullptr;
  TXvButton* ButtonLoadScore = nullptr;
  QPlainTextEdit* MBoxMemo = nullptr;
  QMenu* PopupTool = nullptr;
  QAction* popAdd = nullptr;
  QAction* popEdit = nullptr;
  QAction* popDelete = nullptr;
  QAction* popUp = nullptr;
  QAction* popDown = nullptr;
  QAction* popShowExpression = nullptr;
  QAction* popCalcRow = nullptr;
  QAction* popAddFromLibrary2 = nullptr;
  QAction* popAddFromOtherTemplate2 = nullptr;

  // Handlers (public for the tests).
  void PopupToolPopup();
  void ButtonCalcClick();
  void ButtonOpenScoreClick();
  void popAddClick();
  void popEditClick();
  void popDeleteClick();
  void popMoveClick(int step);
  void popShowExpressionClick();
  void popCalcRowClick();
  void popAddFromLibrary2Click();
  void popAddFromOtherTemplate2Click();

 protected:
  bool FormCloseQuery() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSlip();
  void ShowTotals();
  void FillSlipRows();
  void ShowSlipRow(int row);
  void AdjustRowHeights();
  void FillScoreGrid();
  // Column 0 as wide as the widest caption (plus 32), within the grid's shown width.
  void FitScoreCaptions();
  void RecalcDependents();
  TQaSalaryRow* RowOfGrid(int row) const;
  TQaSalaryRow* CurrentRow() const { return RowOfGrid(GridSalaryRow()); }
  int GridSalaryRow() const;
  void SelectGridRow(int row);
  void GridSalarySelectCell(int col, int row);
  void GridSalarySetEditText(int col, int row, const QString& value);
  void GridScoreSetEditText(int col, int row, const QString& value);
  void AddCopyOf(const TQaSalaryRow* source);

  std::unique_ptr<TQaSalarySlip> FWorkSlip;
  TQaSalaryConfig FConfig;
  TQaSalaryRowSelector* FRowSelector = nullptr;
  bool FFilling = false;
};
