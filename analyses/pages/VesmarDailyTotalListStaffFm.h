#pragma once
// TFormDailyTotalListStaff "スタッフ別日集計一覧": a period page for one staff member
// ("スタッフ", the analysed shop's staff, disabled members too; the whole staff for all shops)
// with one row per calendar day of the period: day ("m月dd" on the first row and on the first
// day of a month, else "dd"), weekday, and the member's customers, sales, introductions,
// approach counts and sales, and next reservations of the day. Counts leave claim slips out;
// sales include them. Introductions count every slip the member introduced, whoever served
// it. Money is rounded to whole yen, then converted to the tax display. A day without slips
// shows only its day and weekday; there is no total row.
//
// The figures come from two statements grouped by day on the analysis module's queries, read
// and closed again: the slips of the member and those he introduced in one pass
// (QueryDailyTotalSales), the approaches (QueryTool3).

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

class QComboBox;
class QLabel;
class TStaff;
class TStringGrid;

// The columns of the list.
enum : int {
  dsDay = 0, dsWeekday, dsCustomers, dsTechCustomers, dsNew, dsRepeat, dsFixed, dsNamed, dsIntroduced, dsTechSales,
  dsItemSales, dsTotalSales, dsNamedSales, dsTechAverage, dsTechApCount, dsTechApSales, dsItemApCount, dsItemApSales,
  dsNextDate, dsColumnCount
};

class TFormDailyTotalListStaff : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormDailyTotalListStaff(QWidget* parent = nullptr);
  ~TFormDailyTotalListStaff() override;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // The member whose days are listed (none: the grid stays as it is), then a load.
  void SetStaff(TStaff* staff);
  TStaff* Staff() const { return FStaff; }
  // The selector := the staff of the analysed shop (or every member for all shops).
  void FillStaffSelector();

  TAnalyzeCellStyle CellStyle(int col, int row, bool screen) const;

  QWidget* PanelStaff = nullptr;
  QLabel* LabelStaff = nullptr;
  QComboBox* ComboStaff = nullptr;
  TStringGrid* GridData = nullptr;

 private:
  void FillDays();
  TStaff* FStaff = nullptr;
};

TFormDailyTotalListStaff* GetFormDailyTotalListStaff();
