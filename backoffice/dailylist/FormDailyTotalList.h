#pragma once
// TFormDailyTotalList "日集計一覧": a period day by day for one shop or all shops. Two tabs on
// one grid (GridData):
//   客数と売上   one row per calendar day: customers, sales by kind and payment, averages,
//                next-visit reservations and, with "レジ金を表示", the register money of the
//                day and its difference to the counted money (FillDailyList);
//   技術分類別   per day the technique customers and, per large-category analysis item, its
//                customers and their share of the day's technique customers
//                (FillTechCategoryList, FormDailyTotalListTech.cpp).
// Both add subtotal rows by the rule of ComboInsertTotalRow (IsTotalRowDate) and a total
// row; subtotals, totals and their averages are computed from the whole-yen values the day
// rows show.
//
// The period buttons and the month menu behave as those of the shop daily total page
// (PeriodMonthSteps.h). An inverted period raises "期間の指定が不正です" and keeps the old
// dates. Roles: the shop selector shows only with OFFICE; FRONT opens on this PC's shop. The
// tax display mode is read from [TotalTaxType] FormDailyTotalList and never written back.
//
// Counting: a slip is one shop and slip number (slips of two shops with one number are two
// customers also for all shops); with a visit type chosen the sex, tax, payment and register
// columns are hidden and 総売上 is the visit type's own sales, converted like the technique
// and retail columns. An analysis item without a target category keeps its two columns
// empty. The work table of the second tab is rebuilt only when the period or the shop
// changed since its last fill.
//
// Opening: GetFormDailyTotalList, then ShowPage (the analysis menu; later the team daily
// report).

#include "ui/pages/FormCustomChild.h"

#include "backoffice/dailylist/DailyTotalRows.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"

#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QMenu;
class QTabBar;
class TCellParam;
class TDateItemList;
class TDateTimePicker;
class TLargeCategoryAnalyzeItem;
class TLargeCategoryAnalyzeItemList;
class TShop;
class TStringGrid;
class TVisitType;

// Columns of the first tab.
enum TDailyListColumn : int {
  dlcDay = 0,
  dlcWeekday = 1,
  dlcCustomers = 2,
  dlcTechCustomers = 3,
  dlcMale = 4,
  dlcFemale = 5,
  dlcShopCustomers = 6,
  dlcTechSales = 7,
  dlcItemSales = 8,
  dlcTotalSales = 9,
  dlcTax = 10,
  dlcRounded = 11,
  dlcGrossSales = 12,
  dlcCash = 13,
  dlcCashWithTax = 14,
  dlcCard = 15,
  dlcCardWithTax = 16,
  dlcGift = 17,
  dlcTechAverage = 18,
  dlcTotalAverage = 19,
  dlcNextDate = 20,
  dlcRegister = 21,
  dlcRegisterDiff = 22,
};

// The text of BuildLargeCategorySQL's per-day count query of an item over
// "~Slip_TechLargeCategory.db" (lines joined by CR LF); empty without target categories.
QString BuildLargeCategorySQL(const TLargeCategoryAnalyzeItem* item);

class TFormDailyTotalList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormDailyTotalList(QWidget* parent = nullptr);
  ~TFormDailyTotalList() override;

  // ---- state ----
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  std::unique_ptr<TDateItemList> Days;       // one item per day (second tab)
  TLargeCategoryAnalyzeItemList* Items = nullptr;  // the program-wide analysis items
  bool CategoryTablesBuilt = false;
  TShop* Shop = nullptr;  // nil = all shops
  int StartShopID = 0;
  int EndShopID = 9999;
  TVisitType* VisitType = nullptr;  // nil = all visit types
  uint8_t Landscape = 1;
  uint8_t TaxMode = 0;  // 0 none, 1 without tax, 2 with tax

  // ---- controls ----
  TXvButton* ButtonPreview = nullptr;  // hidden
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  QWidget* PanelTerm = nullptr;
  TDateTimePicker* DBoxStartDate = nullptr;  // Tag 0
  TDateTimePicker* DBoxEndDate = nullptr;    // Tag 1
  TXvButton* ButtonPrevMonth = nullptr;      // Tag 0
  TXvButton* ButtonNextMonth = nullptr;      // Tag 1
  TXvButton* ButtonMonthDirect = nullptr;
  QMenu* PopupMonth = nullptr;
  QWidget* PanelOption = nullptr;
  QWidget* PanelVisitType = nullptr;
  QComboBox* ComboVisitType = nullptr;
  QComboBox* ComboInsertTotalRow = nullptr;
  QCheckBox* CBoxShowReg = nullptr;
  QComboBox* ComboTaxType = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QTabBar* TabsMain = nullptr;
  TStringGrid* GridData = nullptr;

  // ---- operations ----
  // Raises on start after end (the dates stay); else stores, shows and reloads.
  void SetPeriod(TDateTime start, TDateTime end);
  void SetStartDate(TDateTime date);
  void SetEndDate(TDateTime date);
  void SetShop(TShop* shop);
  void SetTaxMode(uint8_t mode);
  void Reload();
  bool IsTotalRowDate(TDateTime day) const;
  void FillDailyList();
  void FillTechCategoryList();
  void RefreshPage() override;
  // The print title (line breaks kept unless [Print] IgnoreWrap) and the proposed export
  // file name (without folder).
  QString PrintTitle() const;
  QString ExportFileName() const;
  // The printed look of a cell of the shown tab.
  void PrintCell(int col, int row, TCellParam& cell) const;
  // How a cell is drawn on the shown tab (screen: the selected row marked).
  TShopDailyCellStyle CellStyle(int col, int row, bool screen) const;

  // ---- handlers ----
  void FormCreate() override;
  void InitControls();
  void DBoxStartDateCloseUp(QObject* Sender);
  void ButtonPrevMonthClick(QObject* Sender);
  void ButtonMonthDirectClick();
  void ComboShopChange();
  void ComboVisitTypeChange();
  void ComboInsertTotalRowChange();
  void CBoxShowRegClick();
  void ComboTaxTypeChange();
  void TabsMainChange();
  void ButtonPreviewClick();
  void ButtonExportClick();

 private:
  bool SubtotalRow(int row) const;
  // Each shown column of GridData as wide as its widest text needs, never below its design
  // width (a column without one: the default width).
  void FitColumns(const std::vector<int>& design);
};

TFormDailyTotalList* GetFormDailyTotalList();
