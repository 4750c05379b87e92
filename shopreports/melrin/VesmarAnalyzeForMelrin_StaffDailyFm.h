#pragma once
// TFormStaffDaily_Melrin "個人別実績表": the Melrin chain's personal result table, opened by
// "個人実績表" of the Melrin panel. A free range of days (this month at first) for one staff
// member or the whole shop ("店舗全体"), with the base's shop and tax selectors.
//
// GridData, the day table: one row per day of the period with the customer counts, the
// technique customers per large technique category (one column per entry of
// TechLargeCategoryList, in list order, read from the day query's "LT_nn"), the sales, the
// unit prices and two retail ratios; subtotal rows ("小計") after the days the subtotal
// choice names (IsDailyTotalRowDate, the rules of the daily total list) and the grand total
// row ("合計"). A day without slips shows its date and weekday only. The count of all slips
// of a row (CNT) is kept beside the grid (SlipCountOfRow), not in a column, so it is neither shown,
// printed nor exported; the total rows sum the displayed whole numbers and compute their unit
// prices and ratios from those sums. Headings are drawn vertically, anchored to the bottom of
// a row as high as the longest of 4 characters and the category captions; a longer heading is
// cut at its top.
//
// GridTotal, the totals of the period (FillTotals): counts, sales by customer type, unit
// prices, three category shares ([Original_Melrin] LargeCategoryID_Perma, _Color,
// _Treatment), the retail figures, the return rates of the customers of the reference month
// (the period's last month moved back [Original_Melrin] DecMonthsForReturnRate months,
// returns within DaysOfReturnRate days) and, for a staff member, the returning customers
// whose previous visit that staff member served (TDModuleOriginal::CountPreviousStaffReturns). A line
// under them says that the claim visits are left out (the shop daily total's technique sales
// count them).
//
// Choices of this page:
//   - The whole shop takes the page's shop range (one shop, or every shop 0 to 9999 when all
//     shops are chosen) in the day and totals queries; the return rates of all shops are
//     those of every shop. A staff member's figures are those of every shop.
//   - A first day after the last gives no day rows: the heading and the grand total row.
//   - The queries give LT_00 to LT_12 only: a large technique category or a category setting
//     outside 0 to 12 stops the build with one message that names it (the tables stay
//     empty), instead of an engine error.
//   - A shop-customer flag left empty counts as no shop customer, as an empty claim flag
//     counts as no claim.
//   - A column is made wider than its set width (day 36, weekday 28, counts 30, money and
//     ratios 64; totals captions 100, values 64) where a text needs it ("12月01", a large
//     total, "前回担当新規再来数"), so that nothing shown is cut.
// Printed in portrait, both grids stacked under the title; the CSV file holds the day table.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QHash>
#include <QVector>

class QComboBox;
class QLabel;
class TCellParam;
class TStaff;
class TStringGrid;

class TFormStaffDaily_Melrin : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStaffDaily_Melrin(QWidget* parent = nullptr);

  QLabel* Label5 = nullptr;  // "集計行"
  QComboBox* ComboInsertTotalRow = nullptr;
  QWidget* PanelStaff = nullptr;
  QLabel* Label1 = nullptr;  // "スタッフ"
  QComboBox* ComboStaff = nullptr;
  TStringGrid* GridData = nullptr;
  QLabel* Label2 = nullptr;  // "  合計"
  TStringGrid* GridTotal = nullptr;
  QLabel* LabelBasis = nullptr;  // under the totals: what the figures count

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // ---- operations ----
  TStaff* Staff() const { return FStaff; }  // nil: the whole shop
  void SetStaff(TStaff* staff);
  bool IsTotalRowDay(TDateTime date) const;
  // A line break (CR LF) between every two characters (UTF-16 units).
  static QString VerticalText(const QString& text);
  void FillTotals();
  // T: the column after the last large-category column.
  int TotalColumn() const { return FTotalColumn; }
  bool IsTotalRow(int row) const { return row >= 0 && row < FTotalRows.size() && FTotalRows[row]; }
  // The row's count of all slips (the hidden column after the last one); 0 outside.
  int SlipCountOfRow(int row) const { return row >= 0 && row < FRowCounts.size() ? FRowCounts[row] : 0; }

  // ---- handlers ----
  void ComboStaffChange();
  void ComboInsertTotalRowChange();
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  // The print colour routines of the two tables (what the painters draw, without the
  // selected row; headings from the top, wrapped).
  void GridDataPrintColor(int col, int row, TCellParam& param) const;
  static void GridTotalPrintColor(int col, int row, TCellParam& param);

 private:
  void FillStaffSelector();
  void BuildDayTable();
  // The message naming a category the queries cannot count; empty when all can be.
  QString UncountedCategory() const;

  // The sums of the period's slips (no claims), by day and whole: the member's slips of every
  // shop, or the slips of the shop range; and the slips the member introduced.
  struct TSlipSums {
    int Slips = 0, TechCnt = 0, ItemCnt = 0, NewCnt = 0, RetCnt = 0, FixCnt = 0, ShopCustomerCnt = 0, NamedCnt = 0,
        NamedItemCnt = 0, IntroCnt = 0;
    int Categories[13] = {};  // slips with a line of large category 0 to 12
    Currency TechSales, ItemSales, NewSales, RetSales, FixSales, NamedSales, IntroSales;
    void Add(const TSlipSums& day);
  };
  struct TIntroSums {
    int Slips = 0;
    Currency TechSales, ItemSales;
  };
  // Reads the period's slips once into the four sums below.
  void SumSlips();
  QHash<int, TSlipSums> FDaySums;
  TSlipSums FTotalSums;
  QHash<int, TIntroSums> FIntroDays;
  TIntroSums FIntroTotal;

  TStaff* FStaff = nullptr;
  int FTotalColumn = 11;
  QVector<bool> FTotalRows;
  QVector<int> FRowCounts;
};

// The one page, made on first use.
TFormStaffDaily_Melrin* GetFormStaffDaily_Melrin();
