#pragma once
// TFormIncomeStatementList "損益計算書一覧": the stored income statements month by month, of one
// shop or summed over all shops ("損益計算書 全店合計"), on the period-page base in month-range
// mode. "編集" (or a double click on a month) opens the month's statement in the editor: a
// month never stored opens with its shop costs and sales and no head-office amounts; OK
// stores it in one transaction, and a statement that could not be stored is told and the
// month keeps what is stored. Editing needs the master-administration role and one shop.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QLabel;
class TStringGrid;

class TFormIncomeStatementList : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormIncomeStatementList(QWidget* parent = nullptr);
  ~TFormIncomeStatementList() override;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;

  // Opens the statement of the grid's current row in the editor (when editing is allowed).
  void ButtonEditClick();

  TStringGrid* GridData = nullptr;
  TXvButton* ButtonEdit = nullptr;
  // Shown while a listed month has no statement: says how one is made.
  QLabel* LabelNoStatement = nullptr;

 protected:
  void Loaded() override;

 private:
  void UpdateEditButton();
};

TFormIncomeStatementList* GetFormIncomeStatementList();
