#pragma once
// TFormMonthlyReportForGVX "月報" ("四班集計" of the analysis menu): one month of a shop by
// the partner organisation's four teams, each figure beside the month's team target. Above
// the tabs a summary compares customers, spend per customer, technique and goods sales with
// the shop's target; the tabs:
//   動員班      the staff daily values of the month (leaflets first), the new customers' and
//               the other customers' visit reasons;
//   フロント班  the customers introduced by each staff member, the approaches per staff member;
//   材料班      the ten best-selling goods (the rest in その他), goods sales against the target,
//               goods sold and approached per staff member;
//   教育班      the return rates of the month [GVX] ReturnMonths before (every shop of the data
//               folder, [GVX] ReturnRateSpan days at most) and the technique mix, with the
//               treatment and straightening categories of [GVX] as two more rows ("※").
// Counts and amounts ",0" (amounts are the stored ones without tax: the page has no tax
// display), rates "0.0%"; a rate whose divisor is not above 0 shows "-". A month without a
// stored target shows a target of 0 everywhere.
//
// "目標入力" edits a copy of the month's target in the team target editor; on OK the target is
// stored at once for the start shop and the tabs are drawn again without reading the slips
// (a failed save says so and may be tried again; given up, the page shows what is stored).
// A change of period or shop reads everything again. Print: portrait, the summary first, then
// the grids of the active tab with their captions. No CSV export.

#include "platform/rtl/Colors.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QLabel;
class QSplitter;
class QTabWidget;
class TCellParam;
class TGVXTarget;
class TGVXTotal;
class TGVXTotalList;
class TNumberedList;
class TQaScore;
class TStaffDailyValueList;
class TStringGrid;

class TFormMonthlyReportForGVX : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormMonthlyReportForGVX(QWidget* parent = nullptr);
  ~TFormMonthlyReportForGVX() override;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void RefreshPage() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- operations ----
  void LoadTeamData();
  void ShowGeneral();
  void ShowGathering();
  void ShowFront();
  void ShowMaterial();
  void ShowEducation();
  // The look of a cell of the summary and of the technique-rate grid (0 left, 1 centre, 2 right).
  void GeneralCellLook(int col, int row, TColor& back, int& align) const;
  void TechRateCellLook(int col, int row, TColor& back, int& align) const;
  // The grids of a tab as printed, each with its caption.
  QList<QPair<QString, TStringGrid*>> PrintedGrids(const QWidget* sheet) const;

  // ---- figures ----
  std::unique_ptr<TQaScore> ActualScore;
  std::unique_ptr<TGVXTarget> MonthTarget;
  std::unique_ptr<TStaffDailyValueList> StaffValues;
  std::unique_ptr<TNumberedList> NewReasons;     // copies of the visit reasons, Tag = slips
  std::unique_ptr<TNumberedList> ReturnReasons;  // the same for the other customers
  // The slips of each of the two whose reason is none of the list (none entered): the
  // "（未入力）" rows, so the rows add up to the customer total under them.
  int NewReasonUnknown = 0;
  int ReturnReasonUnknown = 0;
  std::unique_ptr<TNumberedList> CustomerTypes;  // copies of the customer types, Tag = slips
  std::unique_ptr<TGVXTotalList> Introducers;
  std::unique_ptr<TGVXTotalList> ItemTotals;  // highest count first
  std::unique_ptr<TGVXTotalList> ItemStaff;
  std::unique_ptr<TGVXTotalList> TechTypes;
  std::unique_ptr<TGVXTotalList> ApproachStaff;
  std::unique_ptr<TGVXTotalList> TechCategories;

  // ---- controls ----
  TXvButton* ButtonTarget = nullptr;
  TXvButton* ButtonByReason = nullptr;
  TXvButton* ButtonItemCategory = nullptr;
  TXvButton* ButtonTechCategory = nullptr;
  TXvButton* ButtonReturnRate = nullptr;
  TStringGrid* GridGeneral = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetGathering = nullptr;
  TStringGrid* GridLeaf = nullptr;
  QLabel* LabelTarget_Leaf = nullptr;
  QLabel* LabelTotalLeaf = nullptr;
  QWidget* PanelReason = nullptr;
  TStringGrid* GridReason = nullptr;
  QLabel* LabelTarget_NewCustomer = nullptr;
  TStringGrid* GridRetReason = nullptr;
  QWidget* SheetFront = nullptr;
  QSplitter* SplitterFront = nullptr;
  TStringGrid* GridIntroduce = nullptr;
  QLabel* LabelTarget_Introduce = nullptr;
  TStringGrid* GridFrontAp = nullptr;
  QLabel* LabelFrontAp = nullptr;
  QWidget* SheetMaterial = nullptr;
  TStringGrid* GridItem = nullptr;
  TStringGrid* GridItem2 = nullptr;
  TStringGrid* GridItemStaff = nullptr;
  QWidget* SheetEducation = nullptr;
  TStringGrid* GridReturnRate = nullptr;
  TStringGrid* GridTechRate = nullptr;

  // ---- handlers ----
  void FormCreate() override;
  void ButtonTargetClick();
  void ButtonByReasonClick(QObject* Sender);  // Tag: the breakdown type of the transition page
  void ButtonReturnRateClick();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateHookButtons();
  // The technique category's row of the technique-rate grid.
  void AddTechCategoryRow(int row, int categoryID, const QString& missingCaption);
};

TFormMonthlyReportForGVX* GetFormMonthlyReportForGVX();
