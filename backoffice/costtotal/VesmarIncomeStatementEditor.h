#pragma once
// TIncomeStatementEditor "損益計算書": one shop's monthly income statement. The grid shows the
// month's technique, retail and total sales, one row per cost category of the statement's
// head-office costs with the shop's cash-book expenses of that category, the head-office
// amount (the only editable cells) and their total with its share of the sales, the "合計"
// of all costs and the "純利益". Shares show only when the month has sales.
//
// The editor changes the head-office amounts of the statement in place and saves nothing:
// the caller stores the statement after OK. "前月入力を読込" takes over the head-office
// amounts and memos of the previous month's stored statement (after a question); without a
// stored previous month nothing changes. "印刷" prints the grid in portrait after the printer
// choice.

#include "ui/controls/CustomSmallDlg.h"

class QComboBox;
class QLabel;
class TCellParam;
class TIncomeStatement;
class TStringGrid;

class TIncomeStatementEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TIncomeStatementEditor(QWidget* parent = nullptr);

  bool Execute(TIncomeStatement* statement);

  // Rebuilds the grid from the statement.
  void ShowStatement();
  // Columns 3 and 4 of the row from its cells (the profit row from the statement).
  void UpdateRow(int row);
  void UpdateTotals();
  bool IsCostRow(int row) const { return row > SalesRow && row < CostTotalRow; }
  void ButtonApplyLastClick();
  void ButtonPrintClick();
  void PrintCell(int col, int row, TCellParam& cell) const;

  TStringGrid* GridData = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonApplyLast = nullptr;
  QLabel* LabelTaxTypeCaption = nullptr;  // never shown
  QComboBox* ComboTaxType = nullptr;      // never shown; follows the statement's tax type
  TIncomeStatement* Statement = nullptr;  // not owned
  int SalesRow = 3;
  int CostTotalRow = 0;
  int ProfitRow = 0;

 protected:
  void FormCreate() override;

 private:
  void SetEditText(int col, int row, const QString& value);
  QString ShareText(double amount) const;
  bool FPlacing = false;  // the editor places the cursor itself
};

TIncomeStatementEditor* GetIncomeStatementEditor();
