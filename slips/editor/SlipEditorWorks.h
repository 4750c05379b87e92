#pragma once
// The slip editor's "作業担当者" tab: who did each work step of the master (shampoo, colour
// application ...) on this visit. The answers are the slip's staff-work rows (work, staff);
// the master gives the work categories with their works and the staff per visit type.
//
// Three layouts, by [General] WorkProcessInputType (the tab is hidden while [WorkProcess]
// Enabled is off):
//   0  one small grid per enabled visit type ("WorkGrd_" + i), staff chosen from a list
//   1  a tab per visit type, one matrix (GridWorkProcess1), staff chosen by name
//   3  a tab per visit type, one matrix (GridWorkProcess), staff typed by ID, beside a staff
//      list; "全ての作業を表示" shows categories without a technique line on the slip too
// Matrix (1 and 3): per work category of the tab's visit type a row pair, the category
// caption in column 0, the works in the upper row and their staff under them; at most
// [WorkProcess] MaxColumns works per row pair (below 1: as many as the grid width holds),
// further works continue in a new row pair. A staff cell's object is its staff-work row.

#include "ui/controls/StringGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QTabBar>
#include <QTreeWidget>

#include <vector>

class QComboBox;
class TSlipEditorFrame;
class TStaff;
class TVesmarSlip;
class TVesmarStaffWork;
class TVisitType;

class TSlipWorkTabs : public QObject {
  Q_OBJECT
 public:
  explicit TSlipWorkTabs(TSlipEditorFrame* editor);

  // The layout of [General] WorkProcessInputType (0, 1 or 3).
  int InputType() const;
  void ShowWorkProcess();  // the shown layout
  void ShowWorkDefs();     // type 0
  void ShowWorkProcess1();
  void ShowWorkProcess3();

  // ---- matrix (types 1 and 3) ----
  // Works per row pair: [WorkProcess] MaxColumns, or what the grid width holds.
  int ColumnsPerLine() const;
  TStringGrid* Matrix() const { return InputType() == 1 ? GridWorkProcess1 : GridWorkProcess; }
  // The staff-work row of a staff cell, nil for any other cell.
  TVesmarStaffWork* CellWork(int col, int row) const;
  // Where a click on the cell lands: a staff cell stays, a work cell goes to the staff
  // cell under it, anything else to column 1 of the next row.
  void SelectTarget(int& col, int& row) const;
  // Enter: one column right, from the last column to column 1 of the next row.
  void NextCell(int& col, int& row) const;
  // Type 3: a typed staff ID (below 1 clears the staff and the cell; an ID the active
  // staff list lacks leaves the text and no staff).
  void SetStaffByID(int col, int row, const QString& text);
  // Type 1 (and type 0 with its grid): entry 0 "（指定なし）" clears, any other sets.
  void StaffChosen(TStringGrid* grid, int col, int row, int entry);
  // The drop-down entries of a visit type: nil first, its staff list, then the staff the
  // slip names that the list lacks.
  std::vector<TStaff*> StaffEntries(const TVisitType* visitType) const;
  // Type 3: the staff list's selected staff into the current staff cell.
  void ListStaffDblClick();
  void CBoxShowAllWorkClick();
  void CBoxShowStaffListClick();

  // Type 0 grids, by the slip's enabled visit types.
  std::vector<TStringGrid*> WorkGrids;
  std::vector<QLabel*> WorkLabels;

  QWidget* PanelType0 = nullptr;
  QWidget* PanelMatrix = nullptr;
  QTabBar* TabVisitTypes = nullptr;
  TStringGrid* GridWorkProcess1 = nullptr;
  TStringGrid* GridWorkProcess = nullptr;
  QLabel* LabelNoWork = nullptr;  // "作業項目は登録されていません"
  QWidget* PanelStaffList = nullptr;
  QTreeWidget* ListStaff = nullptr;
  QCheckBox* CBoxShowAllWork = nullptr;    // "全ての作業を表示"
  QCheckBox* CBoxShowStaffList = nullptr;  // "スタッフ一覧を表示"
  QComboBox* ComboCell = nullptr;

 private:
  TVesmarSlip* Slip() const;
  const TVisitType* TabVisitType() const;
  void FillVisitTypeTabs();
  void BuildMatrix(TStringGrid* grid, bool byID);
  void DrawMatrixCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect, bool current);
  void OpenCombo(TStringGrid* grid, int col, int row, const TVisitType* visitType);
  void FillStaffList();

  TSlipEditorFrame* FEditor = nullptr;
  std::vector<const TVisitType*> FTabVisitTypes;
  bool FShowing = false;
};
