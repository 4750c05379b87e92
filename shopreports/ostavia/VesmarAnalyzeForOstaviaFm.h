#pragma once
// TFormAnalyzeForOstavia "成績表": the Ostavia visit-count band sheet, opened by "スタッフ成績" of
// panel 4 on the shop-report menu. A period page (a free range, this month at first) for one
// shop or all shops, no tax display; three tabs over one grid GridData, a row per staff member:
//   "技術売上"       technique sales, retail sales, new, bands 2 to 5, introduced, free,
//                    technique and retail approach sales
//   "客数"           the same as counts
//   "比率計算結果"   each sale of columns 2 to 9 in yen times its [Original_4] rate (single
//                    precision, rounded to the yen, halves to even), column 1 their sum
// (see TDModuleAnalyzeForOstavia for what counts where). Figures ",#" (0 empty).
// A period change rebuilds the work tables; a tab or shop change refills the grid from them.
// The rows: the active staff of the shop (or of all shops), then everyone with visit or
// approach lines of the period in the shop range, by staff ID.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QTabBar;
class TStaffList;

// The rates of [Original_4], read as the tab is filled; a missing or unreadable value gives
// the default.
struct TOstaviaRates {
  float Counts[6] = {0, 0.08f, 0.11f, 0.11f, 0.11f, 0.09f};  // 1 new, 2 to 5 the bands
  float Introduced = 0.12f;
  float Item = 0.10f;
  float Free = 0.08f;
};

class TFormAnalyzeForOstavia : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForOstavia(QWidget* parent = nullptr);
  ~TFormAnalyzeForOstavia() override;

  QTabBar* TabsMain = nullptr;
  TStringGrid* GridData = nullptr;
  bool Built = false;  // the work tables of the current period exist

  void FormCreate() override;
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;

  void MakeWorkTables();
  int MakeStaffList(TStaffList* list);
  void InitGrid();
  void FillGrid();
  static TOstaviaRates ReadRates();

  void TabsMainChange();
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

 private:
  std::unique_ptr<TStaffList> FStaffList;
};

TFormAnalyzeForOstavia* GetFormAnalyzeForOstavia();
