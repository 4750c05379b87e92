#pragma once
// TFormDailyReportForGVX "日報": the day report of a salon working with the partner
// organisation, for a free period (opened with the day as its start date; the end date keeps
// its value, at first the last day of the current month): a summary of customers, sales, tax
// and spends, and three tabs: technique sales by category ("メニュー別売上比率"), customers and
// sales by customer type ("客数別売上") and each staff member's figures with the technique and
// goods approaches ("個人別").
//
// On a PC with the GVX role the front page's and the slip list's daily-total buttons open it
// (hooks filled at start). A change of shop renews the title only; the figures follow at the
// next change of period, and the same start date again loads nothing. Shares are "-" where
// their divisor is not above 0. Print: the four grids (summary first) through the grid
// printer. No CSV export. "日集計一覧" opens the daily-total list of the period.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QTabWidget;
class TCellParam;
class TGVXTotal;
class TGVXTotalList;
class TStringGrid;

class TFormDailyReportForGVX : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormDailyReportForGVX(QWidget* parent = nullptr);
  ~TFormDailyReportForGVX() override;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void RefreshPage() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- operations ----
  void ShowSummary();
  void ShowCategorySales();
  void ShowCustomerTypes();
  void ShowStaff();
  // How often the figures were loaded.
  int LoadCount() const { return FLoadCount; }

  // ---- state ----
  std::unique_ptr<TGVXTotal> Total;
  std::unique_ptr<TGVXTotalList> StaffTotals;

  // ---- controls ----
  TXvButton* ButtonDailyList = nullptr;
  TStringGrid* GridGeneral = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetMenu = nullptr;
  TStringGrid* GridMenu = nullptr;
  QWidget* SheetCustomer = nullptr;
  TStringGrid* GridCustomer = nullptr;
  QWidget* SheetStaff = nullptr;
  TStringGrid* GridStaff = nullptr;

  // ---- handlers ----
  void FormCreate() override;
  void ButtonDailyListClick();

 private:
  void UpdateDailyListButton();
  int FLoadCount = 0;
};

TFormDailyReportForGVX* GetFormDailyReportForGVX();
// The page from the day on (SetStartDate, which loads only for another day), shown with the
// back page.
void ShowDailyReportForGVX(TDateTime day, QWidget* backPage);
