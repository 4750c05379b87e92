#pragma once
// TFormRankingCrew "スタッフMVP": every staff member of every shop ranked on each chosen score
// item of the crew ranking table ("~Ranking_Crew.db", TDModuleOriginal::BuildCrewRanking) for
// a free range of days (this month at first), points for the places, their sum as the overall
// ranking with MVP and runner-up, and the list of all figures. Opened by "スタッフMVP" of
// panel 26 of the shop-report menu. No shop selector and no tax display.
//
//   tab "項目別に表示" (GridByItem)  one group of four columns per ranked item: NO (place),
//                                 氏名, the value, P (points; the cell's object is the
//                                 StaffID). Items are the table's fields from the fifth on
//                                 that [RankingCrew] Fields chooses (empty: all of them);
//                                 the staff of [RankingCrew] IgnoreStaffs are left out.
//   tab "一覧で表示" (GridRanking)   every field of every row, left-out staff included.
//   "総合ランキング" (GridMVP)        the points added up per staff member of the staff master,
//                                 highest first: "MVP ", "準MVP ", then "n  位 ".
//   the basis line (LabelBasis)   under the grids: 指名売上 and 指名客数 count the member's own
//                                 slips that named him (a slip naming another member adds to
//                                 neither), and the month and days of the return rates.
//
// Places come from the values as shown (a rate of one decimal: 85.74 and 85.66 tie), equal
// values share a place and points and the next place skips (1, 1, 3); a value of 0 or less
// gets place N and no points, where N is the longest item's number of ranked staff, and the
// first place earns N points. Every row of a group below its last ranked staff member reads
// "-" (place N, no points), so all groups end on the same row. Places 1, 2 and 3 are drawn in
// red, blue and green in every grid, on screen and on paper.
//
// "設定" opens TRankingCrewConfigDlg and regroups the last built table when it is confirmed.
// Print: the item groups split into three grids stacked on one page (the first two of
// ceil(groups / 3) groups each, the third the rest), with the overall ranking drawn right of
// them. Export: the grid of the shown tab (GridMVP is not exported).

#include "platform/db/DbField.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QStringList>

#include <array>
#include <memory>

class QLabel;
class QSplitter;
class QTabWidget;
class TCellParam;
class TStringGrid;
class TVesmarGridPrinter;

class TFormRankingCrew : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormRankingCrew(QWidget* parent = nullptr);
  ~TFormRankingCrew() override;

  TXvButton* ButtonReturnRateConfig = nullptr;  // "設定"
  TXvButton* ButtonSpacer = nullptr;            // disabled
  QSplitter* Splitter1 = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetRankingByItem = nullptr;
  QWidget* SheetList = nullptr;
  TStringGrid* GridByItem = nullptr;
  TStringGrid* GridRanking = nullptr;
  QWidget* PanelMVP = nullptr;
  QLabel* LabelMVP = nullptr;
  TStringGrid* GridMVP = nullptr;
  QLabel* LabelBasis = nullptr;  // under the grids: what the nominations and return rates count

  void InitControls() override;
  void LoadData() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // The three grids from the last built table, by the settings.
  void LoadGrids();
  // One item into the group whose first column is col; gives the number of ranked staff.
  int FillItemColumn(const QString& fieldName, TFieldType type, int col);
  void RankAndScore();
  void ClearMVPGrid();
  void AddMVPPoints(int staffID, int points);
  int FindMVPRow(int staffID) const;  // 0 when none
  void SortMVPGrid();
  void FillListGrid();
  bool IsFieldSelected(const QString& fieldName) const;
  bool IsStaffCounted(int staffID) const;
  void ButtonReturnRateConfigClick();
  // The basis line of a table built for a period ending on endDate.
  static QString BasisText(TDateTime endDate);

  // The groups of GridByItem split into the three grids of the printout (owned by the caller).
  std::array<std::unique_ptr<TStringGrid>, 3> SplitItemGrid() const;
  void PrintCellParam(TStringGrid* Sender, QPainter& Canvas, int ACol, int ARow, TCellParam& Param) const;
  // After the item grids: the caption and GridMVP stretched into the room right of them.
  void DrawOverallRanking(TVesmarGridPrinter* printer, QPainter& canvas, int gridsRight, int gridsTop,
                          int gridsBottom) const;

  void GridByItemDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridRankingDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridMVPDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

  // A shown value as a number: "," removed, then the first yen sign and the first "%"; 0 when
  // the rest is no number.
  static double ParseNumber(const QString& text);
  // The font colour of a place: 1 red, 2 blue, 3 green, any other black.
  static TColor PlaceColor(int place);
  // The place cell of GridMVP as the screen (or the paper) shows it.
  static QString MVPPlaceText(const QString& place, bool printed);
  // The StaffID a grid cell's object holds (0 for none).
  static int CellStaffID(const TStringGrid* grid, int col, int row);

  const QStringList& SelectedFields() const { return FSelectedFields; }
  const QStringList& IgnoreStaffs() const { return FIgnoreStaffs; }

 private:
  QStringList FSelectedFields;
  QStringList FIgnoreStaffs;
};

// The one page, made on first use.
TFormRankingCrew* GetFormRankingCrew();
