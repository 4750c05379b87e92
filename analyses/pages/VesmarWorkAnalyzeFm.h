#pragma once
// TFormWorkAnalyze "作業量集計": a period page (free range) of the works that staff members
// recorded on the slips of the period ("Slip_W"), on three sheets:
//   作業量集計        one tab per enabled visit type; staff × the works of that visit type
//                     (the work's group under its caption), the row's sum in column 1;
//   作業量グループ別集計  staff × work groups, each the sum over the group's works;
//   作業比率売上      the technique sales of each slip shared out among its staff members in
//                     proportion to their work on it (points or amounts, from the slip's
//                     lines or from the work master, as [WorkAnalyze] says), with a 合計 row.
// The measured quantity ("集計項目": ポイント, 金額, 時間) applies to the first two sheets.
// Rows are the shop's staff plus every member with work lines in the period, by staff ID.
// A slip whose work sum in the chosen basis is 0 or empty shares nothing (its division gives
// no value, and no value adds nothing to a sum). The shares are sales as stored, without
// tax; the tax display does not change them.
// A tab switch only redraws the work sheet; a change of the quantity or the period reloads
// every sheet. [WorkAnalyze] is written at every load and every change of the sharing basis.

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTabBar;
class QTabWidget;
class TStaffList;
class TStringGrid;
class TValueTable;

// A work value as shown: kind 0 points "0.0", 1 amounts ",0", 2 minutes as hours:minutes
// (at least two digits of hours, never reduced modulo 24; minutes rounded halves to even).
QString FormatWorkValue(int kind, double value);

class TFormWorkAnalyze : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormWorkAnalyze(QWidget* parent = nullptr);
  ~TFormWorkAnalyze() override;

  // ---- state ----
  uint8_t ParamKind = 0;  // 0 points, 1 amounts, 2 minutes
  int SortColumn = 0;     // work-ratio list: 1 by value descending, else by staff ID
  TStaffList* StaffRows() const { return FStaffRows.get(); }
  TValueTable* ValueTable() const { return FValueTable.get(); }

  // ---- controls ----
  QWidget* PanelParam = nullptr;
  QLabel* LabelParam = nullptr;
  QComboBox* ComboParam = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetWork = nullptr;
  QTabBar* TabsWork = nullptr;
  TStringGrid* GridWork = nullptr;
  QLabel* LabelNoWork = nullptr;
  QWidget* SheetGroup = nullptr;
  TStringGrid* GridGroup = nullptr;
  QLabel* LabelNoGroup = nullptr;
  QWidget* SheetWorkSales = nullptr;
  QWidget* PanelWorkSalesTool = nullptr;
  QCheckBox* CBoxRefMaster = nullptr;
  QRadioButton* RadioRefWorkPoint = nullptr;
  QRadioButton* RadioRefWorkSales = nullptr;
  TStringGrid* GridWorkSales = nullptr;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;

  // ---- operations ----
  // Another kind: ParamKind, then TermChanged (which reloads every sheet).
  void SetParamKind(uint8_t kind);
  void FillWorkGrid();
  void FillGroupGrid();
  void LoadWorkSales();
  // [WorkAnalyze] from the three option controls, written at once.
  void StoreOptions();
  // The work-ratio statement: staff ID and the share named by column (one of the four
  // share names) per staff member, over the slips of :STARTSHOPID..:ENDSHOPID and :START..:END
  // as the work-sales tables hold them; ordered by the value descending (byValue) or by staff ID.
  static QString WorkSalesSQL(const QString& column, bool byValue);
  // The share column the stored options choose.
  static QString WorkSalesColumn();
  // The sheet in front: its grid.
  TStringGrid* ActiveGrid() const;

  // ---- handlers ----
  void FormCreate() override;
  void ComboParamChange();
  void TabsWorkChange();
  void RadioRefWorkPointClick();
  void GridWorkSalesMouseDown(int x, int y);

  // The hand pointer over the header row of the work-ratio grid, the default one elsewhere.
  void GridWorkSalesMouseMove(int x, int y);

  TAnalyzeCellStyle WorkCellStyle(const TStringGrid* grid, int col, int row, bool screen) const;
  TAnalyzeCellStyle WorkSalesCellStyle(int col, int row, bool screen) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadStaffRows();
  void PaintWorkCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  std::unique_ptr<TStaffList> FStaffRows;
  std::unique_ptr<TValueTable> FValueTable;
  bool FDestroying = false;
};

TFormWorkAnalyze* GetFormWorkAnalyze();
