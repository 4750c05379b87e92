#pragma once
// TFormSalaryProject "給与計算": the salaries of one month. The salary list shows each staff
// member of the month with his salary system and whether his slip is stored ("入力済"); the
// score table the month's score values that the formulas use. A slip is made from the
// member's salary system (hand-entered amounts taken from last month's slip), edited in the
// slip editor and stored the moment the editor is confirmed; the tool menu recreates,
// exports and imports slips. There is no closing step: every change is written at once.
//
// Opening a month stores its project row at once, and the score table then holds every staff
// member of the month: a stored fixed set that lacks some of them is completed from a
// collection for those members. Showing the page again reloads the staff definitions (the
// month's staff take their salary system, flag and base salary from them) and the salary
// list. A new or recreated slip takes the member's base salary into its hand-entered row
// "基本給". The line under the salary list (LabelNoSystem) names where a salary system is
// assigned when a listed member has none.
//
// Every store is checked: a slip, a deletion or a score set that the salary tables did not
// take leaves the lists and grids as they were and says that it was not stored. An imported
// slip or score set replaces nothing unless the file read back whole. A score set imported
// into a project whose table is not fixed fixes it, so that the imported values (not a new
// collection) are what the month keeps.
//
// The scores follow the slips: a score table that is not fixed is collected again from the
// slips (as opening the month does) when a settled slip was saved or deleted since its
// collection, on this PC or another (kStoreSlips), before a slip is made, edited or
// recreated and when the page is shown again, so a slip's "再計算" counts the slips of the
// period as they are now. A fixed table stays as it was fixed; its status line then says
// that slips changed after its collection and that 集計実行 collects them.

#include "ui/pages/FormCustomChild.h"

#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class TListDialog;
class TQaSalarySlip;
class TQaSalarySlipEditor;
class TSalaryPrintDlg;
class TStaff;
class TStringGrid;
class TCellParam;
class TVesmarPrintParam;
class TVesmarSalaryProject;

class TFormSalaryProject : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSalaryProject(QWidget* parent = nullptr);
  ~TFormSalaryProject() override;

  TXvButton* ButtonEditSalarySlip = nullptr;
  TXvButton* ButtonDelSalarySlip = nullptr;
  TXvButton* ButtonTool = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonSelectFields = nullptr;
  TXvButton* ButtonMonthSelect = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetSalary = nullptr;
  QWidget* SheetScore = nullptr;
  TStringGrid* GridSalary = nullptr;
  QSplitter* Splitter1 = nullptr;
  QPlainTextEdit* MBoxMemo = nullptr;
  QLabel* LabelNoSystem = nullptr;  // shown while a listed member has no salary system
  QLabel* LabelScoreMonth = nullptr;
  TXvButton* ButtonReloadScore = nullptr;
  TXvButton* ButtonImportScore = nullptr;
  TXvButton* ButtonExportScore = nullptr;
  QCheckBox* CBoxScoreFixed = nullptr;
  TStringGrid* GridScore = nullptr;
  QLabel* LabelStatus = nullptr;
  QWidget* PanelField = nullptr;
  TXvButton* ButtonCloseFields1 = nullptr;
  QListWidget* CLBoxField = nullptr;
  QMenu* PopupTool = nullptr;
  QAction* popReCreate = nullptr;
  QAction* popReCreateByOtherTemplate = nullptr;
  QAction* popExportSalarySlip = nullptr;
  QAction* popImportSalarySlip = nullptr;
  QMenu* PopupMonth = nullptr;

  std::unique_ptr<TVesmarSalaryProject> Project;
  std::unique_ptr<TVesmarSalaryProject> PreviousProject;
  int MenuYear = 0;
  TQaSalarySlipEditor* SlipEditor = nullptr;  // owned by the page
  TListDialog* SystemChooser = nullptr;        // owned by the page
  // The print dialog of the slips; the shared one unless a caller (a test) sets its own.
  TSalaryPrintDlg* PrintDlg = nullptr;

  void RefreshPage() override;
  // The score table collected again when it is not fixed and a settled slip changed since
  // its collection (see above).
  void KeepScoresWithSlips();
  // A settled slip was saved or deleted since the score table was collected.
  bool ScoresBehindSlips() const;

  void OpenMonth(int Year, int Month);
  void BuildMonthMenu(int Year);
  void MonthItemClick(QAction* item);
  void FillSalaryGrid();
  void ShowSalaryRow(int Row);
  void FillScoreGrid();
  void ApplyScoreColumns();
  void StoreScoreColumns();

  // Handlers.
  void ButtonMonthSelectClick();
  void GridSalaryMouseDown(TStringGrid* grid, int X, int Y);
  void ButtonEditSalarySlipClick();
  void ButtonDelSalarySlipClick();
  void ButtonReloadScoreClick();
  void ButtonImportScoreClick();
  void ButtonExportScoreClick();
  void CBoxScoreFixedClick();
  void ButtonToolClick();
  void popReCreateClick(QAction* item);
  void popExportSalarySlipClick(QAction* item);
  void ButtonPrintClick();
  void ButtonSelectFieldsClick();
  void ButtonCloseFields1Click();
  void UpdateRecreateMenu(TStringGrid* grid);

  // The staff member on the salary list's current row; nil when none.
  TStaff* CurrentStaff() const;

  void PrintScoreGrid(TVesmarPrintParam* param);
  // The grid printer's cell callback of the score table.
  static void ScoreCellFormat(int col, int row, TCellParam& param);

 protected:
  void FormCreate() override;
  // The hand cursor over the sortable header cells of the score table.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadCurrentProject();
  // Scores for the month's staff members that the project's score set lacks.
  void CompleteScores();
  void AddMonthItem(const QString& caption, const QString& dateText, int kind);
  bool StoreScores();
  TQaSalarySlip* PickSalarySystem();
  void FillSalaryRowCells(int row);
  int ScoreColumnWidth(int col) const;
  void GridSalaryDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  bool SaveSlipOrSay(TQaSalarySlip* slip);
  // Notes the settled slips' mark at a collection of the scores.
  void NoteScoresCollected();
  QPoint FMonthMenuPlace;
  uint64_t FScoreSlipsMark = 0;  // the settled slips' mark when the scores were collected
};

// The one page, made on first use.
TFormSalaryProject* GetFormSalaryProject();
