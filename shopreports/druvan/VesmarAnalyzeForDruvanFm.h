#pragma once
// TFormAnalyzeForDruvan1 "スタッフ集計表": the Druvan chain's staff score table, opened by
// "スタッフ成績" of its panel on the shop-report menu. For one score month, every item of the
// salary score catalogue (SalaryScoreItems) for every member of the salary staff list: one row
// per staff member (ID, name, shop, rank), one column per item.
//
// The score month is the month of the period's start; its days follow the salary closing day
// ([Salary] EndOfScoreTerm, TVesmarSalaryProject::CalcScoreTerm): day E + 1 of the month to
// day E of the next, the calendar month when the month has no day E + 1. Every load computes
// the month's scores afresh from the slips (TDModuleSalary::CollectStaffScores with
// recollection), so a stored fixed set is never shown here. A tax display change only refills:
// amount items are converted from the tax type the month was entered in; counts and ratios
// never are. The staff rows are the salary staff of the time the page was made.
//
// Column choice: "項目選択" opens the chooser on the right; closing it stores the indexes of the
// shown columns in [Original_21] DisplayCols (empty: every column) and refills. Hidden columns
// are neither shown nor written to the CSV file. Without the salary role the allowance items of
// the chain add-on (the nine that [Salary] ForNelva adds) are no columns at all: they are pay,
// not scores, and the PC has no right to see pay.
//
// Sorting: a click on a heading sorts the staff by that column (ID, name, shop and rank
// ascending; score items descending, differences below one half equal, staff without a score
// last) and keeps that order until the next click. A press outside every cell sorts nothing.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QTabWidget;
class TCellParam;
class TQaScoreItem;
class TSalaryStaff;
class TStringGrid;
class TVesmarSalaryProject;
class TXvButton;

class TFormAnalyzeForDruvan1 : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForDruvan1(QWidget* parent = nullptr);
  ~TFormAnalyzeForDruvan1() override;

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffTotal = nullptr;
  TStringGrid* GridScore = nullptr;
  QWidget* PanelField = nullptr;
  QWidget* Panel2 = nullptr;
  TXvButton* ButtonCloseFields1 = nullptr;
  QLabel* Label5 = nullptr;
  QListWidget* CLBoxField = nullptr;
  TXvButton* ButtonSelectFields = nullptr;
  QLabel* LabelScoreMonth = nullptr;
  // The column whose heading was clicked last.
  int SortCol = 0;

  TVesmarSalaryProject* Project() const { return FProject.get(); }

  void InitControls() override;
  void LoadData() override;
  void TaxTypeChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void FillGrid();
  void FitColumns();
  void SaveDisplayCols();
  // Sorts the project's staff by SortCol; item is the score item of a score column.
  void SortStaff(const TQaScoreItem* item);
  // The catalogue items that get a column on this PC, in catalogue order.
  static std::vector<TQaScoreItem*> ShownScoreItems();

  void GridScoreDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridScoreMouseDown(int x, int y);
  void GridScoreMouseMove(int x, int y);
  void GetPrintCellParam(int col, int row, TCellParam& param);
  void ButtonSelectFieldsClick();
  void ButtonCloseFields1Click();
  bool FieldPanelOpen() const;

 private:
  std::unique_ptr<TVesmarSalaryProject> FProject;
};

// The captions compared byte by byte (CP932), case-sensitive: <0, 0, >0.
int CompareStaffNames(const TSalaryStaff* a, const TSalaryStaff* b);
// Descending by the item's raw value in the project's scores: the difference rounded to a whole
// number decides (below one half: equal); a member with a score before one without.
int CompareStaffScores(const TVesmarSalaryProject* project, const TQaScoreItem* item, const TSalaryStaff* a,
                       const TSalaryStaff* b);

// The one page, made on first use.
TFormAnalyzeForDruvan1* GetFormAnalyzeForDruvan1();
