#pragma once
// TTikiBreezePointEditor "TikiBreezeポイント": the modal dialog in which the points of one
// month are entered for every staff member (see TDModuleNelva for the point table).
//
// Upper part: the month button (ButtonMonthDirect, "2005年4月" with its month menu
// PopupMonth), the rankings of the month before in three grids (カラーAP, 店販売上,
// トリートメントAP; the first five staff members and beyond them everyone who shares the best
// value, the best ones checked; "（データなし）" when nobody has a value above 0), the buttons
// "チェックをつけたスタッフにポイントを追加" (one point in the category for every checked
// staff member) and "皆勤を全て「1」にする". Lower part: GridStaff, one row per staff member
// (the active staff and everyone with points stored for the month, by ID), with the four
// point columns edited as integers with spin buttons. The tab control TabsShop carries no
// tabs: every staff row is shown.
//
// OK asks "ポイントデータを保存します。よろしいですか？" and saves: the month is replaced in one
// transaction. A save that fails tells the staff that nothing was saved, keeps the dialog
// open with what was typed, and the month keeps its stored rows. Only a PC with the
// master-administration role may open the dialog. Switching the month drops unsaved input.

#include "ui/controls/CustomSmallDlg.h"

#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTabBar;
class TJrelStringGrid;
struct TNelvaPointRow;

class TTikiBreezePointEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TTikiBreezePointEditor(QWidget* parent = nullptr);

  // Columns of GridStaff.
  enum { colID = 0, colName = 1, colColorAP = 2, colTenpanSales = 3, colAGAP = 4, colKaikin = 5, colShopID = 9 };

  TXvButton* ButtonMonthDirect = nullptr;
  QLabel* LabelMonth = nullptr;
  QMenu* PopupMonth = nullptr;
  QGroupBox* GroupRanking = nullptr;
  TJrelStringGrid* GridColorAP = nullptr;
  TJrelStringGrid* GridItemAP = nullptr;
  TJrelStringGrid* GridTreatAP = nullptr;
  TXvButton* ButtonApplyPoints = nullptr;
  TXvButton* ButtonKaikinAll = nullptr;
  QLabel* LabelInstruction = nullptr;
  QTabBar* TabsShop = nullptr;
  TJrelStringGrid* GridStaff = nullptr;

  int Year() const { return FYear; }
  int Month() const { return FMonth; }

  // Runs the dialog for the month; true when the user confirmed and the points were saved.
  bool Execute(int year, int month);

  void InitGrids();
  void SetMonth(int year, int month);
  void RefreshRankings();
  void ClearRankingGrid(TJrelStringGrid* grid);
  void FillRankingGrid(TJrelStringGrid* grid, const QString& fieldName);
  void LoadPoints();
  void ShowShopRows();
  void ApplyPoints();
  void SetFullAttendanceAll();
  void BuildMonthMenu(int year);
  void MonthItemClick(QAction* item);
  void ButtonMonthDirectClick();
  // The grid's rows as the point table keeps them (blank or no number: 0).
  std::vector<TNelvaPointRow> PointRows() const;
  // Saves the month; false (the staff told, the month unchanged) when the save failed.
  bool SavePoints();
  // The first staff row whose StaffID is staffID, -1 when none.
  int FindStaffRow(int staffID) const;
  // The StaffID a row keeps (column 0's object).
  static int RowStaffID(const TJrelStringGrid* grid, int row);

 protected:
  // OK: the confirmation, then the save; a refused or failed save keeps the dialog open.
  bool FormCloseQuery() override;

 private:
  TJrelStringGrid* MakeRankingGrid(QWidget* parent, const char* name);
  void ShowMonthMenu();
  int FYear = 0;
  int FMonth = 0;
};

// The one dialog, made on first use.
TTikiBreezePointEditor* GetTikiBreezePointEditor();
