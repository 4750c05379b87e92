#pragma once
// TFormAnalyzeForVandry1 "年間集計": the Vandry chain's yearly shop table, opened by "年間集計" of
// the chain's panel on the shop-report menu. One column per month of the base page's month
// range (January to December of this year at first), 33 rows of shop figures for one shop or
// all shops, then 平均 and 年計; a second tab draws one row over the months as a line or bar
// chart. Only the transition tab of the base is used; its visit-type selector changes no
// figure.
//
// Figures: set statements grouped by shop and month over the slips of the range and the year
// before it, the technique lines and stock movements of the range and the time cards
// "D_Staff.db" of each shop's days, read when the range (or a category or staff setting)
// changes; a shop change, the graph and a reload read them from that build. The return rates
// (the visits of the first visit type of the months DecMonthsForReturnRate months before the
// range's, each visit read once with its next visit) are read again on a fill only when the
// database changed since. Amounts are converted with each month's own tax type and rate (that
// of the month of the year before for the 前年 rows).
//
// Rows (1 to 33): 総売上, 技術売上, 店販売上, 総客数 (technique slips without claims), 客単価,
// ワンスタ平均人数 and ワンスタ平均売上 (per working staff member of a day: time cards of the
// normal shift, OmitStaffID left out), 動員新規数, 紹介新規数, 総新規数, the return rates of
// customer types 1 to 3 and in total (of the month DecMonthsForReturnRate months earlier,
// returns within DaysOfReturnRate days), the slips with a line of the Perm, Color, Straight
// and Treatment categories, 使用材料額, the shares, 使用材料比率, the ratios to the year before
// and the year before's figures. A month without slips shows only its time-card rows, its
// category shares ("-") and its material use. 平均 divides the shown values by the months
// with slips or a value above 0; 年計 sums the rows that add up; both round a half away from
// zero on the shown digits.
//
// A range whose first month lies after its last shows the row captions alone.

#include "platform/rtl/Currency.h"
#include "reports/SheetMonthFigures.h"
#include "reports/VesmarCustomTransitionFm.h"

#include <array>
#include <map>
#include <tuple>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPainter;
class QTabWidget;
class TCellParam;
class TStringGrid;
class TXvRadioGroup;

// Sheet rows whose average is a percentage, and those with a 年計.
bool VandryPercentRow(int row);
bool VandryTotalRow(int row);
// A cell's text as a number: "-" and text that is no number give 0; "%" and "," are dropped.
double CellTextToValue(const QString& text);
// numerator / denominator rounded to a whole number, a half away from zero (0 for a
// denominator of 0 or less).
qint64 VandryRoundedQuotient(qint64 numerator, qint64 denominator);

class TFormAnalyzeForVandry1 : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForVandry1(QWidget* parent = nullptr);

  QTabWidget* PageSub = nullptr;
  QWidget* SheetGrid = nullptr;
  QWidget* SheetGraph = nullptr;
  TStringGrid* GridData = nullptr;
  QWidget* PanelGraphTool = nullptr;
  QLabel* Label6 = nullptr;
  QComboBox* ComboGraphItem = nullptr;
  TXvRadioGroup* RadioGraphType = nullptr;
  QChartView* ChartData = nullptr;
  QChart* Chart() const;

  // Whether the month column (from 1) had slips of the shop range.
  bool MonthHasSlips(int col) const;

  void InitControls() override;
  void UpdateTitle() override;
  void ShopChanged() override;
  void TransitionTermChanged() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  void AddAverageColumns();
  void FillGraphItems();
  void DrawGraph();

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void ComboGraphItemChange();
  // The print colours: row 0 the title colour centred, column 0 in bands left, the other
  // cells banded on even rows, right; no selected row on paper.
  static void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

  // One shop's month of slips, amounts as stored.
  struct TMonthSlips {
    int TechCnt = 0;
    int NewCnt = 0;
    int IntroCnt = 0;
    Currency TechSales, ItemSales, TotalSales;
  };
  // One shop's day of time cards.
  struct TStaffDay {
    int ShopID = 0;
    int MonthKey = 0;  // year × 100 + month
    TDateTime Day = 0;
    int Cards = 0;
  };

 private:
  void BuildMonths(TDateTime first, TDateTime last);
  void FillMonths();
  // The range's build, by shop (ID, year, month): kept until the range or the settings it
  // read change, so that a shop change, the graph and a reload read no slip again.
  bool FNeedsYearTables = true;
  QString FBuildKey;
  std::map<std::tuple<int, int, int>, TMonthSlips> FSlips;
  std::map<std::tuple<int, int, int>, std::array<int, 4>> FCategories;
  std::map<std::tuple<int, int, int>, Currency> FStocks;
  std::vector<TStaffDay> FStaffDays;
  // The return rates' counts, rebuilt when the database changed since.
  TSheetReturnCounts FReturns;
  std::vector<bool> FMonthHasSlips;  // by column
};


TFormAnalyzeForVandry1* GetFormAnalyzeForVandry1();
