#pragma once
// TFormStaffDailyTotal "スタッフ成績入力集計": the staff daily values over a period, per staff
// member and item (個別成績集計), per staff member and total group (項目グループ別集計) and day
// by day for one staff member (日集計一覧). The rows are every staff member with values stored
// under a shop of the range, plus the chosen shop's staff (every active staff member for all
// shops), by ID. A group total adds the integer and real sums of its members; text and yes/no
// items add nothing. The "合計" row adds the integer parts. Each tab prints and exports with
// its caption (and, for the day table, the staff member) in the title and file name. Without
// items, or without values in the period, a line above the tables says what to enter where.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QComboBox;
class QLabel;
class QPainter;
class QTabWidget;
class TDateItemList;
class TJrelStringGrid;
class TNumberedList;
class TStaff;
class TStaffDailyValueList;
class TStaffList;
class TCellParam;
class TStringGrid;
class TVesmarValueItemGroupList;

class TFormStaffDailyTotal : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStaffDailyTotal(QWidget* parent = nullptr);
  ~TFormStaffDailyTotal() override;

  void InitControls() override;
  void LoadData() override;
  void RefreshPage() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;

  // The active tab's caption, with the chosen staff member's name on the day table.
  QString ActiveTabText() const;
  TStringGrid* ActiveGrid() const;
  TStaff* ChosenStaff() const;
  void FillDailyGrid();
  // The printed look of a cell: the header row bold and centred on the header colour, ID and
  // name on their screen colours, the values in the body style, aligned as on screen.
  void PrintCell(const TStringGrid* grid, int col, int row, TCellParam& cell) const;
  TStaffList* Staffs() const { return FStaffList.get(); }
  TStaffDailyValueList* GroupTotals() const { return FGroupTotals.get(); }

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaff = nullptr;
  QWidget* SheetGroup = nullptr;
  QWidget* SheetDaily = nullptr;
  TJrelStringGrid* GridStaff = nullptr;
  TJrelStringGrid* GridGroup = nullptr;
  TJrelStringGrid* GridDaily = nullptr;
  QComboBox* ComboStaff = nullptr;
  QLabel* LabelEmpty = nullptr;  // what to enter, while the tables are empty
  TXvButton* ButtonEditStaffDaily = nullptr;
  TXvButton* ButtonStaffDailyAdmin = nullptr;

 private:
  void FillTable(TStringGrid* grid, const TNumberedList* columns, const TStaffDailyValueList* values);
  void DrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  std::unique_ptr<TStaffList> FStaffList;
  std::unique_ptr<TStaffDailyValueList> FValues;
  std::unique_ptr<TVesmarValueItemGroupList> FGroups;
  std::unique_ptr<TStaffDailyValueList> FGroupTotals;
  std::unique_ptr<TDateItemList> FDays;
};

TFormStaffDailyTotal* GetFormStaffDailyTotal();
