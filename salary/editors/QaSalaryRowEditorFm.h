#pragma once
// TQaSalaryRowEditor: one salary row: its name, description, memo and visibility, its kind
// (blank, heading, amount, total), for an amount row hand-entered or calculated (the
// formula in the salary expression editor) and payment or deduction, for a total row which
// rows of the slip it adds. Works on a copy of the row: only OK hands it back. With a slip,
// OK is refused while the row would close a loop among the slip's rows (a formula naming a
// total that adds the row, rows naming each other), and the message names the rows.

#include "salary/model/QaSalaryClasses.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QVBoxLayout;

class TQaSalaryRowEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TQaSalaryRowEditor(QWidget* parent = nullptr);
  ~TQaSalaryRowEditor() override;

  bool Execute(TQaSalaryRow* row);
  TQaSalaryRow* WorkRow() const { return FWorkRow.get(); }

  // The slip whose rows a total row may list; none lists nothing.
  TQaSalarySlip* Slip = nullptr;

  QLineEdit* EBoxCaption = nullptr;
  QLabel* LabelExplanation = nullptr;
  QLineEdit* EBoxExplanation = nullptr;
  QLabel* LabelInfo = nullptr;
  QRadioButton* RadioRowType[4] = {};  // 空白, 見出し, 金額, 合計
  QGroupBox* GroupValue = nullptr;
  QRadioButton* RadioValueType[2] = {};  // 手入力, 自動計算
  QGroupBox* GroupManual = nullptr;
  QGroupBox* GroupAuto = nullptr;
  TXvButton* ButtonModifyExpression = nullptr;
  QLabel* LabelExpression = nullptr;
  QCheckBox* CBoxAutoMemo = nullptr;
  QGroupBox* RadioCalcType = nullptr;  // "計算の種別", moved between GroupValue and GroupTotal
  QRadioButton* RadioCalcTypes[2] = {};  // 支給, 控除
  QGroupBox* GroupTotal = nullptr;
  QRadioButton* RadioTotalCalcType[2] = {};  // 計算する項目を指定, 自動計算
  QGroupBox* GroupManualTotal = nullptr;
  QListWidget* LBoxTotalRows = nullptr;
  QGroupBox* GroupAutoTotal = nullptr;
  QCheckBox* CBoxAddOtherTotal = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  QCheckBox* CBoxVisible = nullptr;
  QLabel* LabelRowID = nullptr;
  QLabel* LabelTotalRows = nullptr;

  void ButtonModifyExpressionClick();

 protected:
  bool FormCloseQuery() override;

 private:
  void ClearControls();
  void ShowRow();
  void ShowRowType();
  void ShowValueType();
  void FillTotalRows();
  void StoreTotalRows();

  std::unique_ptr<TQaSalaryRow> FWorkRow;
  const TQaSalaryRow* FEditedRow = nullptr;  // the row of Execute (in Slip when it is edited there)
  QVBoxLayout* FValueCalcPlace = nullptr;
  QVBoxLayout* FTotalCalcPlace = nullptr;
  bool FShowing = false;
};

// The row operations the slip and template editors share:
// the row editor on a new row "新しい給与項目" of `slip`, which joins the slip on OK;
bool AddSlipRowWithEditor(QWidget* parent, TQaSalarySlip* slip);
// the row editor on `row` of `slip`, true when OK took the changes;
bool EditSlipRowWithEditor(QWidget* parent, TQaSalarySlip* slip, TQaSalaryRow* row);
// the question before `row` is deleted, true on はい;
bool ConfirmSlipRowDelete(const TQaSalaryRow* row);
// true when the slip's rows hold no loop; else false, and the message naming the loop's rows
// has been shown (score names of SalaryScoreItems read as scores).
bool SlipRowsWithoutCycle(const TQaSalarySlip* slip);
