#pragma once
// TQaExpressionEditor ("計算式"): builds a salary formula one token at a time, like a pocket
// calculator: a number pad, operator and bracket buttons and a table of score item names.
// The tokens stand in a one-row grid with one empty column after the last; a new token goes
// before the token of the current column, or at the end from the empty column. There is no
// free text entry. Works on a copy: only OK hands the formula back. "チェック" says
// "正しい式です" or what is wrong and where (the token it names is selected).

#include "salary/model/QaSalaryCalculations.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QLabel;
class QLineEdit;
class TStringGrid;

class TQaExpressionEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TQaExpressionEditor(QWidget* parent = nullptr);
  ~TQaExpressionEditor() override;

  // On OK the expression takes a copy of the built formula and the result is true.
  bool Execute(TQaExpression* expression);
  void SetExpression(const TQaExpression* expression);

  TQaExpression* WorkExpression() const { return FWorkExpression.get(); }
  TQaCalcSymbol* CurrentSymbol() const { return FCurrentSymbol; }

  TStringGrid* GridExpression = nullptr;
  QLabel* LabelCurrentSymbol = nullptr;
  TXvButton* ButtonLeft = nullptr;
  TXvButton* ButtonRight = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonCheck = nullptr;
  TXvButton* ButtonElseVariant = nullptr;
  TXvButton* ButtonNumButtons[11] = {};  // "０" … "９", then "．"
  TXvButton* SpeedButton2 = nullptr;     // BS
  TXvButton* SpeedButton1 = nullptr;     // クリア
  TXvButton* ButtonNum = nullptr;        // 追加 / 変更
  QLineEdit* EBoxNum = nullptr;
  TXvButton* ButtonOps[6] = {};  // ＋ － × ÷ （ ）
  TStringGrid* GridVariant = nullptr;

  // Handlers (public so that the tests and the callers' sweeps can reach them).
  void ButtonNumClick();
  void ButtonOpClick(TXvButton* sender);
  void InsertText(const QString& text);
  void ButtonElseVariantClick();
  void ButtonMoveClick(int step);
  void ButtonDelClick();
  void ButtonCheckClick();

 protected:
  void FormCreate() override;

 private:
  void FillExpressionGrid();
  void SelectSymbol(TQaCalcSymbol* symbol);
  void FillVariantGrid();
  // The new token before the current column's token, or appended from the empty column;
  // the current column follows as the editor's rule says.
  void InsertSymbol(std::unique_ptr<TQaCalcSymbol> symbol);
  void SetCurrentColumn(int col);
  void GridExpressionSelectCell(int col);
  void GridVariantMouseDown(int x, int y);
  void GridVariantMouseMove(int x, int y);

  std::unique_ptr<TQaExpression> FWorkExpression;
  TQaCalcSymbol* FCurrentSymbol = nullptr;
  bool FUpdating = false;
  int FHotCol = -1;
  int FHotRow = -1;
};
