#pragma once
// TFormStaffTotalForVivelo "スタッフ給与成績表" ("給与成績表" of panel 22): for the active staff
// of one shop over a half year (April to September or October to March, shifted to the
// salary closing day [Salary] EndOfScoreTerm) the technique and retail shares, the monthly
// averages, the shop's productivity and the fixed pay items of the Vivelo scheme (role,
// position, sales pay, productivity and introduction allowances; VesmarViveloPay.h).
//
// Month-range mode; "半年戻る" / "半年進む" move the chosen half year by six months. The chosen
// calendar months are kept: a term set again (another end month, the same half year) is
// shifted from them once, never from days that were shifted already.
//
// Without the salary role the columns 7 to 15 are hidden and left empty, so no pay amount
// reaches a widened column, the CSV file or the printed page. With all shops chosen the shop
// columns (total, staff count, productivity and its allowance) stay empty: they need one
// shop. The period line under the grid is the printed page's footer.
//
// The statements run on the salary data module's QueryScore.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QLabel;
class QPainter;
class TCellParam;
class TStringGrid;

// The column count and headings both Vivelo sheets paint and print with one rule.
struct TViveloGridStyle {
  int AccentFrom = 0, AccentTo = -1;  // heading cells on the accent colour
};
void PaintViveloCell(const TStringGrid* grid, const TViveloGridStyle& style, QPainter& canvas, int col, int row,
                     const QRect& rect);
void ViveloPrintColor(const TViveloGridStyle& style, int col, int row, TCellParam& param);
// The period line "集計期間：yyyy年m月d日～yyyy年m月d日".
QString ViveloPeriodText(TDateTime startDay, TDateTime endDay);
// "  yyyy年m月～yyyy年m月の成績集計".
QString ViveloTitle(TDateTime startDate, TDateTime endDate);
// The grid printed with the period line under it.
void PrintViveloGrid(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param, const QString& title,
                     TStringGrid* grid, const TViveloGridStyle& style, const QString& footer);
// Makes the sheet's grid and period line on the page's client area.
void MakeViveloControls(QWidget* clientArea, TStringGrid*& grid, QLabel*& memo);
// Clears every cell and object, sets columns, headings and widths, then one row per active
// staff member of the shop (all active staff for no shop): the ID as text and object of
// column 0, the full name. Returns the staff IDs in row order.
QList<int> FillViveloStaffRows(TStringGrid* grid, TShop* shop, const QStringList& headings, int defaultWidth,
                               int nameWidth);
// The grid row whose column-0 object is the staff ID; 0 when none.
int ViveloStaffRow(const TStringGrid* grid, int staffID);
// True on a PC with the salary role.
bool ViveloSalaryRole();

class TFormStaffTotalForVivelo : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStaffTotalForVivelo(QWidget* parent = nullptr);

  TStringGrid* GridScore = nullptr;
  QLabel* LabelMemo = nullptr;
  QString MemoText;  // the period line

  // The columns of GridScore.
  enum : int {
    colID = 0, colName, colTechSales, colItemSales, colAvgTech, colAvgShop, colAvgIntroduced, colAvgStaff,
    colProductivity, colRoleLevel, colRolePay, colPositionPay, colRoleLevelPay, colSalesPay, colProductivityPay,
    colIntroductionPay, colCount
  };

  void InitControls() override;
  void TermChanged() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void LoadData() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // "半年戻る" (Tag -1) and "半年進む" (Tag 1).
  void ButtonHalfYearClick(QObject* Sender);
  void GridScoreDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

  // The chosen months (first days) the read days are shifted from.
  TDateTime ChosenStartMonth() const { return FChosenStart; }
  TDateTime ChosenEndMonth() const { return FChosenEnd; }

 private:
  TDateTime FChosenStart = 0, FChosenEnd = 0;
  TDateTime FShiftedStart = -1, FShiftedEnd = -1;  // the days this page last set
};

TFormStaffTotalForVivelo* GetFormStaffTotalForVivelo();
