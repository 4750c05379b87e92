#pragma once
// TFormSalaryLedger "給与台帳": the salary ledger of one staff member over a range of months.
// Each month of the range is a column; each total row (RowType 3) of the member's stored
// slips is a grid row, matched by its RowID (so two salary systems whose totals share a
// RowID fill one row, captioned by the first met), and "合計" sums the month cells as they
// are shown. A month without a stored slip is an empty column. The page only reads.
//
// A month-by-month page on the transition base: only its transition sheet is used, with the
// base's month range, shop and staff selectors, print and CSV export. The staff selector
// offers no whole-shop entry (a ledger is always one member's), and the tax display is
// hidden (salary amounts carry no tax display). Opened by the salary menu's "給与台帳".

#include "reports/VesmarCustomTransitionFm.h"
#include "salary/model/VesmarSalaryClasses.h"

#include "platform/rtl/Currency.h"

#include <memory>

class QPainter;
class QTabWidget;
class TCellParam;
class TStringGrid;

// "," and the yen signs taken out, the rest read as a whole number of yen (0 when it is
// none), as a fixed-point amount.
Currency ParseLedgerAmount(const QString& text);

class TFormSalaryLedger : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormSalaryLedger(QWidget* parent = nullptr);
  ~TFormSalaryLedger() override;

  TVesmarSalaryLedger* Ledger() const { return FLedger.get(); }

  QTabWidget* PageSalaryLedger = nullptr;
  QWidget* SheetStaffSalaryLedger = nullptr;  // "スタッフ別"
  TStringGrid* GridData = nullptr;

  // ---- hooks ----
  void InitControls() override;
  void UpdateTitle() override;
  void ShopChanged() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- own routines ----
  void LoadLedger();
  // The grid row of the total row's RowID (from row 1 on), appended with the row's caption
  // when there is none.
  int FindLedgerRow(const TQaSalaryRow* row);
  // A last column "合計": for each row that holds a RowID, the sum of its month cells.
  void AddTotalColumn();
  // Header row on the header colour, centred; column 0 on the key colour; the other cells
  // right-aligned.
  static void PrintCellFormat(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

  // ---- handlers ----
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridDataTopLeftChanged();
  void PageSalaryLedgerChange();

 private:
  std::unique_ptr<TVesmarSalaryLedger> FLedger;
};

TFormSalaryLedger* GetFormSalaryLedger();
