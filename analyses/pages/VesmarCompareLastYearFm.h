#pragma once
// TFormCompareLastYear "昨年対比": this year's monthly figures beside those of the same months
// one year earlier. Thirteen fixed figures (customers by kind, sales by kind, sales per
// customer) and the share of every analysis item, each a group of three rows "今年", "昨年" and
// "比率" (this year as a percentage of last year), one column per month of the range and a
// totals column "合計". A ratio is drawn blue when this year reached last year, red when it
// fell short; "-" stands for a ratio whose last year is 0 and for a month without slips.
//
// Sheets: "昨年対比表" (the table), "年間グラフ" (technique sales as bars and total customers as
// lines of both years, on two axes, by month number) and "店舗一覧" (one month, one column per
// enabled shop, against the same month a year earlier; the shop and staff selectors are off
// there, the sex filter applies). Amounts are converted month by month from the way the
// month's slips were entered to the page's tax display. February of a leap year compares
// with the whole February before.
//
// The item panel ("項目選択") hides groups of rows in both grids; the first rows of the groups
// shown are kept in [CompareLastYear] VisibleFields (empty: all shown). Print gives the sheet
// in front: the table or the shop list with their colours, or the graph stretched to the page
// with the title on top. Export writes the shop list when it is in front, else the table.
//
// Figures come from the compare-with-last-year module, which builds its work tables once per
// load over both years; the shop list reuses them for a month inside the loaded range.

#include "reports/VesmarCustomTransitionFm.h"
#include "scores/model/VesmarScores.h"

#include <QString>

class QBarSet;
class QChart;
class QChartView;
class QLineSeries;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class TCellParam;
class TStringGrid;

class TFormCompareLastYear : public TFormCustomTransition {
  Q_OBJECT
 public:
  static constexpr int FieldsPanelWidth = 160;

  explicit TFormCompareLastYear(QWidget* parent = nullptr);
  ~TFormCompareLastYear() override;

  // ---- controls ----
  TXvButton* ButtonSpacer = nullptr;
  TXvButton* ButtonSelectFields = nullptr;
  QWidget* PanelSexuality = nullptr;
  QLabel* LabelSexuality = nullptr;
  QComboBox* ComboSexuality = nullptr;  // 男性, 女性, 全て
  QWidget* PanelMonth = nullptr;
  TXvButton* ButtonMonth = nullptr;  // Tag 99
  QTabWidget* PageCompareLastYear = nullptr;
  QWidget* SheetData = nullptr;
  QWidget* SheetGraph = nullptr;
  QWidget* SheetShop = nullptr;
  TStringGrid* GridData = nullptr;
  TStringGrid* GridShop = nullptr;
  QChartView* ChartCompareLastYear = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* PanelFields1 = nullptr;
  TXvButton* ButtonCloseFields1 = nullptr;
  QListWidget* CLBox1 = nullptr;
  // The series of the last load (made again at every load).
  QLineSeries* Series1 = nullptr;  // this year's total customers
  QLineSeries* Series2 = nullptr;  // last year's
  QBarSet* Series3 = nullptr;      // this year's technique sales
  QBarSet* Series4 = nullptr;      // last year's

  // ---- state ----
  TVesmarScoreList ThisYearScores{true};
  TVesmarScoreList LastYearScores{true};
  TDateTime ShopListMonth = 0;  // first day of the shop list's month
  // The first and last month the work tables were last built for (0: none).
  TDateTime LoadedStartMonth = 0;
  TDateTime LoadedEndMonth = 0;

  // ---- hooks ----
  void FormCreate() override;
  void InitControls() override;
  void UpdateTitle() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void MonthPicked(TDateTime firstDay) override;

  // ---- routines ----
  void ShowCompareTable();
  void SetRatioCell(TStringGrid* grid, int col, int row);
  void SetTotalColumn(int col);
  static double CellToFloat(const QString& text);
  void SetShopListMonth(TDateTime date);
  void LoadShopList();
  void FillShopColumn(int column, TVesmarScoreList* thisYear, TVesmarScoreList* lastYear, const TShop* shop,
                      TDateTime month);
  void FillFieldList();
  void ApplyVisibleFields();
  void ApplyVisibleRows(TStringGrid* grid);
  void SaveVisibleFields();
  void PrintCellStyle(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);
  void PrintChart(QPainter& canvas, const QRect& page, const QString& title);

  // ---- handlers ----
  void ComboShopChange();
  void ComboStaffChange();
  void ComboSexualityChange();
  void PageCompareLastYearChange();
  void ButtonSelectFieldsClick();
  void ButtonCloseFields1Click();
  void CLBox1ClickCheck();
  void ButtonMonthClick();

  QChart* Chart() const;
  int FieldsPanelCurrentWidth() const { return FFieldsWidth; }
  bool ShopListFilled() const { return FShopFilled; }
  // The month of the graph's points in axis order (month numbers ascending).
  const QList<int>& ChartMonths() const { return FChartMonths; }
  // The mark a cell carries: the growth mark of a ratio cell, the parity of column 1.
  static bool CellMark(const TStringGrid* grid, int col, int row);
  // The colour a figure is written in, on screen and on paper: blue with the growth mark, red
  // on a ratio row with a percentage, else black.
  static TColor CellFontColor(const TStringGrid* grid, int col, int row);
  // The background on paper (the screen adds the selection): the header colour in row 0,
  // then by the parity of the row's group for the caption, label and figure columns.
  static TColor CellBackground(const TStringGrid* grid, int col, int row);

 private:
  void WriteLayout(TStringGrid* grid);
  bool FillMonthCells(TStringGrid* grid, int col, int rowOffset, const TVesmarScore* sheet, uint8_t taxType,
                      double taxRate);
  void FillRatios(TStringGrid* grid, int col, bool both);
  void SetFieldsPanelWidth(int width);
  void SizeFixedColumns(TStringGrid* grid);
  void PaintCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect, int state);
  int FFieldsWidth = 0;
  bool FDataFilled = false;
  bool FShopFilled = false;
  QList<int> FChartMonths;
};

TFormCompareLastYear* GetFormCompareLastYear();
