#pragma once
// TFormClaimAnalyze "クレーム分析": the customer claims recorded on the settled slips of a period
// and shop, on the transition base's totals sheet only (no transition, no visit-type filter;
// the staff selector stays hidden). Two inner sheets:
//   - "　クレーム集計　" (GridClaimTotal): one row per claim kind of the master list, grouped
//     by claim category (the category's caption on the first row of each run), the number of
//     claims of the kind (",0", "0" for a kind without claims) and, while "備考を表示する" is
//     checked, the dated memos of its claims one per line, the row as high as its wrapped
//     memos; a row without a kind shows "-"; a total row "合計" below;
//   - "　スタッフ別クレーム集計　" (GridClaimStaff): kinds across (categories above them), the
//     staff of the shop (every staff member for all shops) down, the claims booked to each
//     member (LastStaffID) per kind; a member of another shop to whom a claim is booked gets a
//     row of his own; a total row "合計" below.
// Claim rows are counted, not slips: two claims of one kind on one slip count twice. A claim
// whose kind is not in the master list, or whose staff member is not known, is not counted.
// Print: both grids one below the other on one page; Export: the grid of the sheet in front.

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTransitionFm.h"

#include <memory>

class QCheckBox;
class QTabWidget;
class TStringGrid;
class TVesmarClaimItemList;

class TFormClaimAnalyze : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormClaimAnalyze(QWidget* parent = nullptr);
  ~TFormClaimAnalyze() override;

  // ---- hooks ----
  void InitControls() override;
  void UpdateTitle() override;
  void LoadTotalData() override;
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- operations ----
  void LoadClaimTotal();
  void LoadClaimStaff();
  // How a cell of either grid looks (the same on screen and on paper).
  TAnalyzeCellStyle ClaimTotalCellStyle(int col, int row) const;
  TAnalyzeCellStyle ClaimStaffCellStyle(int col, int row) const;
  // The height of a memo text word-wrapped in the memo column: the default row height, or
  // whole default row heights for a text that needs more.
  int MemoRowHeight(const QString& memo) const;

  // ---- state ----
  TVesmarClaimItemList* ClaimList() const { return FClaimList.get(); }  // the claims of the last load

  // ---- controls ----
  QTabWidget* PageClaim = nullptr;
  QWidget* SheetClaimTotal = nullptr;
  QWidget* SheetClaimStaff = nullptr;
  QCheckBox* CBoxShowMemo = nullptr;
  TStringGrid* GridClaimTotal = nullptr;
  TStringGrid* GridClaimStaff = nullptr;

 private:
  std::unique_ptr<TVesmarClaimItemList> FClaimList;
};

TFormClaimAnalyze* GetFormClaimAnalyze();
