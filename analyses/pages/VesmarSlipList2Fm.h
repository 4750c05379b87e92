#pragma once
// TFormSlipList2 "来店データ一覧": the settled slips behind a figure of an analysis, one row per
// slip (date, customer, sex, age, customer type, main staff, amounts, next reservation, the
// large categories of the visit), from a statement the opening page builds (the columns of
// "Slip_R" and the customer's Birthday). It prints and exports the list; both carry customer
// names, so both ask the function password first where customer printing is locked.
//
// The customer-shop column shows only when some slip was made at a shop other than the
// customer's own (hidden, it is left out of the CSV file too).

#include "ui/pages/FormCustomChild.h"

#include <QString>

class QLabel;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TCellParam;

class TFormSlipList2 : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSlipList2(QWidget* parent = nullptr);

  // Shows the page with the back page and lists the slips of the statement. The caller sets
  // the page's title before (it names the print job and the proposed file).
  void ShowWithSQL(const QString& sql, QWidget* backPage);
  void RefreshList();
  // A slip saved or deleted since the list was read: the same statement again.
  void StoresChanged() override;
  void InitGrid();
  void LoadFromQuery();

  void ButtonPrintClick();
  void ButtonExportClick();
  void PrintGrid(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  void GetPrintCellStyle(int col, int row, TCellParam& param) const;
  void GridSlipDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

  const QString& SQLText() const { return FSQLText; }
  const QString& ListInfo() const { return FListInfo; }
  // Whether the slip of a row was made with a nominated staff member.
  bool RowNamed(int row) const;

  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  TStringGrid* GridSlip = nullptr;
  QLabel* LabelListInfo = nullptr;

 private:
  QString FSQLText;
  QString FListInfo;
};

TFormSlipList2* GetFormSlipList2();
