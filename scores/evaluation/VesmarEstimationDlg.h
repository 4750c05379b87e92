#pragma once
// TEstimationDlg "評価項目": one question of the evaluation catalogue, its category and text.
// Works on a copy of the item; the caller copies it back on OK. An empty text is refused.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QComboBox;
class QPlainTextEdit;
class TEstimation;
class TEstimationCategoryList;

class TEstimationDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TEstimationDlg(QWidget* parent = nullptr);
  ~TEstimationDlg() override;

  // Every category of the catalogue, deleted ones included; nil empties the combo.
  void SetCategories(TEstimationCategoryList* list);
  void SetEstimation(TEstimation* item);
  TEstimation* Estimation() const { return FItem.get(); }
  bool Execute();

  QComboBox* ComboCategory = nullptr;
  QPlainTextEdit* Memo = nullptr;

 private:
  std::unique_ptr<TEstimation> FItem;
};

TEstimationDlg* GetEstimationDlg();
