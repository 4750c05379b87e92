#pragma once
// TFormStaffSalaryList "給与明細一覧": the stored salary slips of one month, one line per
// salary-enabled staff member (with "入力済みのスタッフのみ表示" only those with a slip):
// "ID", "氏名", the further pay totals, "交通費", "総支給額", every deduction, "控除計" and
// "差引支給額". A column holds the sum of the slip's rows captioned exactly like its header,
// so the list relies on the salary systems naming their rows so; but "差引支給額" is always
// "総支給額" less "控除計", and a slip without rows of these two names shows the sums of its
// payment and of its deduction amount rows in their place (SalarySlipTotals). A slip whose
// own 差引支給額 says otherwise has that cell on the warning colour; the line under the list
// (LabelBasis) says what the columns are and when either case occurs.
//
// The further pay totals are the pay (CalcType 0) total rows (RowType 3) other than
// "総支給額" and "差引支給額", the deductions the deduction (CalcType 1) amount rows
// (RowType 2), each salary system looked at once through its first slip of the month;
// a caption already listed (letter case ignored) adds no second column.
//
// A period page fixed to one month, without shop selector or tax display; it reads the
// month afresh each time it is shown. Opened by the salary menu's "明細一覧".

#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "salary/model/VesmarSalaryClasses.h"

#include "platform/rtl/Currency.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QPainter;
class TCellParam;
class TStringGrid;

// The sum of the values of the slip's rows whose caption is exactly the text (letter case
// counts).
Currency SumSlipRowsByCaption(const TQaSalarySlip* slip, const QString& caption);

class TFormStaffSalaryList : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStaffSalaryList(QWidget* parent = nullptr);
  ~TFormStaffSalaryList() override;

  TVesmarSalaryProject* ListProject() const { return FListProject.get(); }
  const QStringList& DeductionItems() const { return FDeductionItems; }
  const QStringList& PayTotalItems() const { return FPayTotalItems; }

  QWidget* PanelOption = nullptr;
  QCheckBox* CBoxDoneOnly = nullptr;  // "入力済みのスタッフのみ表示"
  TStringGrid* GridData = nullptr;
  QLabel* LabelBasis = nullptr;  // the basis of 総支給額, 控除計 and 差引支給額

  // ---- hooks ----
  void RefreshPage() override;
  void InitControls() override;
  void LoadData() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // ---- own routines ----
  void CollectPayTotalItems();
  void CollectDeductionItems();
  void FillGrid();
  void SizeColumns();
  static void PrintCellFormat(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

  // ---- handlers ----
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridDataTopLeftChanged();
  void CBoxDoneOnlyClick();

 private:
  // The captions of the rows of calcType and rowType, one system at a time, into list.
  void CollectItems(QStringList& list, uint8_t calcType, uint8_t rowType, bool skipPayTotals);
  std::unique_ptr<TVesmarSalaryProject> FListProject;
  QStringList FDeductionItems;
  QStringList FPayTotalItems;
  int FNetDiffers = 0;  // its address marks a 差引支給額 cell that the slip's own row contradicts
};

TFormStaffSalaryList* GetFormStaffSalaryList();
