#pragma once
// TQaSalaryExpressionEditor ("給与計算項目"): the formula of one automatically calculated row,
// either a normal calculation (one formula with an optional cut-off and cap, tried with
// sample values) or a branch by value ranges of one score item (a table of ranges, each
// with its own formula, made by hand or with the range wizard).
//
// The memo, the cut-off and the cap go into the row's expression as they are changed; the
// calculation type, the formula and the ranges only on OK.

#include "salary/model/QaSalaryClasses.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TJrelStringGrid;
class TNValEditC;
class TStringGrid;

class TQaSalaryExpressionEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TQaSalaryExpressionEditor(QWidget* parent = nullptr);
  ~TQaSalaryExpressionEditor() override;

  bool Execute(TQaSalaryExpression* expression);

  TQaSimpleRangeSelector* WorkSelector() const { return FWorkSelector.get(); }
  TQaExpression* WorkExpression() const { return FWorkExpression.get(); }

  // The message text of the check of the normal calculation with the test values of
  // GridSymbol (also what ButtonCheckCalc shows).
  QString CheckCalcText() const;

  QRadioButton* RadioNormal = nullptr;  // "通常の計算"
  QRadioButton* RadioRange = nullptr;   // "値の範囲で分岐"
  QLabel* LabelCaption = nullptr;
  TXvButton* ButtonEdit = nullptr;
  QGroupBox* GroupSimpleSelector = nullptr;
  QComboBox* ComboVariants = nullptr;
  TJrelStringGrid* GridRange = nullptr;
  TXvButton* ButtonAddRange = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonEditExpression = nullptr;
  TXvButton* ButtonWizard = nullptr;
  TXvButton* ButtonCheckRange = nullptr;
  TXvButton* ButtonMultiRanges = nullptr;
  TXvButton* ButtonDivRanges = nullptr;
  QGroupBox* GroupExpression = nullptr;
  QComboBox* ComboThreshold = nullptr;
  QLabel* LabelThreshold = nullptr;
  TNValEditC* NBoxThreshold = nullptr;
  QComboBox* ComboLimit = nullptr;
  QLabel* LabelLimit = nullptr;
  TNValEditC* NBoxLimit = nullptr;
  TXvButton* ButtonCheckCalc = nullptr;
  TStringGrid* GridSymbol = nullptr;
  QLineEdit* EBoxMemo = nullptr;

  // Handlers (public for the tests).
  void ButtonAddRangeClick();
  void ButtonDelClick();
  void ButtonEditExpressionClick();
  void ButtonWizardClick();
  void ButtonCheckRangeClick();
  void ButtonMultiRangesClick(int tag);
  void ButtonCheckCalcClick();
  void ButtonEditClick();
  // A click on a data row of the range table (the marks of columns 7 and 8 act).
  void GridRangeClick(int col, int row);

 private:
  void ResetControls();
  void ShowExpression();
  void ShowExpressionOptions();
  void EnableOptions();
  void FillSymbolGrid();
  void ShowSelector();
  void FillRangeGrid();
  void ShowRangeRow(int row);
  void StoreExpression();
  void RadioCalcTypeClick();
  void GridRangeSelectCell(int col, int row, bool& canSelect);
  void GridRangeSetEditText(int col, int row, const QString& value);
  TQaRangeNode* RangeOfRow(int row) const;
  void SelectRangeRow(int row);

  TQaSalaryExpression* FExpression = nullptr;
  std::unique_ptr<TQaSimpleRangeSelector> FWorkSelector;
  std::unique_ptr<TQaExpression> FWorkExpression;
  bool FShowing = false;
};
