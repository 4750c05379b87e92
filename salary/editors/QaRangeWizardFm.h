#pragma once
// TQaRangeWizard ("範囲設定"): makes a series of value ranges of equal steps from a start, an
// end and an interval, with optional open ranges below the start and from the end on, and
// optionally one standard formula for every range. The ranges go into the caller's list
// only on OK (replacing or joining the ranges there).

#include "salary/model/QaSalaryCalculations.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class TNValEdit;

class TQaRangeWizard : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TQaRangeWizard(QWidget* parent = nullptr);
  ~TQaRangeWizard() override;

  // On OK paramName takes the chosen score item (when one is chosen) and the built ranges
  // go into ranges.
  bool Execute(QString& paramName, TQaRangeNodeList* ranges);

  // The most stepped ranges one series may have; more build nothing.
  static constexpr int MaxSteps = 1000;

  // The ranges the current settings give (also what the preview lists).
  void BuildRanges();
  TQaRangeNodeList* WorkRanges() const { return FWorkRanges.get(); }
  TQaExpression* StandardExpression() const { return FStandardExpression.get(); }
  void ShowPreview(bool shown);
  bool PreviewShown() const { return FPreviewShown; }

  TNValEdit* NBoxStart = nullptr;
  TNValEdit* NBoxEnd = nullptr;
  TNValEdit* NBoxInterval = nullptr;
  QCheckBox* CBoxStartToAll = nullptr;
  QCheckBox* CBoxEndToAll = nullptr;
  QComboBox* ComboVariants = nullptr;
  QComboBox* ComboMinOption = nullptr;
  QComboBox* ComboMaxOption = nullptr;
  QCheckBox* CBoxExpression = nullptr;
  QLabel* LabelExpression = nullptr;
  TXvButton* ButtonExp = nullptr;
  QGroupBox* GroupPreview = nullptr;
  QListWidget* LBoxPreview = nullptr;
  TXvButton* ButtonPreview = nullptr;
  QCheckBox* CBoxClearCurrent = nullptr;

 protected:
  void FormCreate() override;
  bool FormCloseQuery() override;

 private:
  void ResetControls();
  void SettingsChanged();
  void FillPreview();
  void CopyToTarget();
  void CBoxExpressionClick();
  void ButtonExpClick();

  std::unique_ptr<TQaRangeNodeList> FWorkRanges;
  std::unique_ptr<TQaExpression> FStandardExpression;
  TQaRangeNodeList* FTarget = nullptr;
  bool FPreviewShown = false;
};
