#pragma once
// TFormShopDailyTotal: the totals of one business day ("店舗日集計", TotalMode 0) or of a free
// period ("期間集計", TotalMode 1) for one shop or all shops ("全店合計"). The page holds the
// day or period, the shop, the staff filter of the technique and retail tabs and the tax
// display mode; every change of range or shop rebuilds the analysis work table (the staff
// score table; the large-category tab counts straight from the lines) and refills the active
// tab only.
//
// Roles: FRONT opens on this PC's shop, else the first enabled shop; the shop selector shows
// only with OFFICE; GOODSSTORE sees only 客数と売上 and 店販個数と売上; スタッフ作業量 is never
// shown. The tax display mode is kept under [TotalTaxType] FormShopDailyTotal, written when the
// page is destroyed.
//
// Tabs: the sales tab (ShowSalesTab: the payment table, the sales detail and the visit-type
// table, in the visit-type form when [ShopDailyTotal] VisitTypeEnabled is on and the shop has
// several visit types) and the technique and retail tables (FillCategoryTable, FillMenuTable,
// FillSetMenuTable) are filled here; the staff, score, large-category, approach and work tabs
// go through ShowStaffScoreTab ... ShowWorkTab (FormShopDailyTotalTabs.cpp).
//
// Opening: ShowShopDailyTotal below (the reception and today pages: today, one-day mode; the
// slip list: its day or range and its shop).

#include "ui/pages/FormCustomChild.h"

#include "backoffice/shopdaily/ShopDailySalesData.h"
#include "reports/VesmarAnalyzeGridCells.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QScrollArea;
class QTabBar;
class QTabWidget;
class TDateTimePicker;
class TNumberedList;
class TShop;
class TStaff;
class TStaffList;
class TStringGrid;
class TValueTable;
class TVesmarCategory;
class TVesmarCategoryList;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TVisitType;
class TVesmarWorkList;

// How a cell of the page's grids is drawn (and printed): the fill, alignment 0 left, 1 centre,
// 2 right, bold, and how many pixels it is widened to the left or upward so that a caption
// reads as one band.
using TShopDailyCellStyle = TAnalyzeCellStyle;
// The painters of the page's grids.
enum class TShopDailyGridKind { Payment, VisitType, Tech, Staff, Approach, Work, LargeCategory };
TShopDailyCellStyle ShopDailyCellStyle(TShopDailyGridKind kind, const TStringGrid* grid, int col, int row);
// Every cell's text and object emptied (the size stays).
void ClearShopDailyGrid(TStringGrid* grid);
// The object of a row-0 cell that starts a caption group (the painters widen the others to
// the left, so that a group caption reads as one band).
TObject* ShopDailyGroupMarker();
// Draws the cell's text in the style (a leading or trailing blank by the alignment), single
// line, vertically centred; cells of no width or height are not drawn.
void PaintShopDailyCell(QPainter& canvas, const QRect& rect, const QString& text, const TShopDailyCellStyle& style,
                        QFont font);

class TFormShopDailyTotal : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormShopDailyTotal(QWidget* parent = nullptr);
  ~TFormShopDailyTotal() override;

  // ---- state ----
  TDateTime Day = 0;
  TStaffList* StaffList = nullptr;          // not owning
  TStaffList* ApproachStaffList = nullptr;  // not owning
  std::unique_ptr<TValueTable> ApproachTable;
  std::unique_ptr<TValueTable> WorkTable;
  std::unique_ptr<TValueTable> LargeCategoryTable;
  TVesmarCategoryList* Categories = nullptr;  // not owning: enabled technique, then retail
  TVesmarWorkList* Works = nullptr;           // not owning
  uint8_t TotalMode = 0;                      // 0 one day, 1 period
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  TNumberedList* PseudoRows = nullptr;  // owning: subtotal rows and staff lists of the tables
  TShop* Shop = nullptr;                // nil = all shops
  int StartShopID = 0;
  int EndShopID = 9999;
  QString ShopCaption;
  bool ApproachBuilt = false;
  bool LargeCategoryBuilt = false;
  uint8_t TaxMode = 0;
  uint8_t PeriodTaxType = 0;
  double PeriodTaxRate = 0;
  bool Initialising = false;
  TDateTime SavedStart = 0;
  TDateTime SavedEnd = 0;
  QString TitleNote;
  TStaff* Staff = nullptr;  // filter of the technique and retail tabs

  // ---- controls ----
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonSendMail = nullptr;
  TXvButton* ButtonCostRate = nullptr;
  QWidget* PanelDaily = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  TXvButton* ButtonPrev = nullptr;  // Tag 0
  TXvButton* ButtonNext = nullptr;  // Tag 1
  QWidget* PanelTax = nullptr;
  QComboBox* ComboTaxType = nullptr;
  QWidget* PanelTerm = nullptr;
  TDateTimePicker* DBoxStartDate = nullptr;  // Tag 0
  TDateTimePicker* DBoxEndDate = nullptr;    // Tag 1
  TXvButton* ButtonPrevMonth = nullptr;      // Tag 0
  TXvButton* ButtonNextMonth = nullptr;      // Tag 1
  TXvButton* ButtonMonthDirect = nullptr;
  QMenu* PopupMonth = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QTabWidget* PageAnalyze = nullptr;
  QWidget* SheetSales = nullptr;
  QWidget* SheetStaffScore = nullptr;
  QWidget* SheetStaff = nullptr;
  QWidget* SheetTechLargeCategory = nullptr;
  QWidget* SheetMenu = nullptr;
  QWidget* SheetItemMenu = nullptr;
  QWidget* SheetApproach = nullptr;
  QWidget* SheetWork = nullptr;
  QScrollArea* SCBoxGeneral = nullptr;
  QLabel* LabelSales1 = nullptr;
  QLabel* LabelSales3 = nullptr;
  QLabel* LabelSales2 = nullptr;
  QLabel* LabelSalesBasis = nullptr;  // under the sales tab's grids: which visits they count
  TStringGrid* GridSales1 = nullptr;
  TStringGrid* GridSales3 = nullptr;
  TStringGrid* GridSales2 = nullptr;
  TStringGrid* GridScore = nullptr;
  TStringGrid* GridStaff = nullptr;
  TStringGrid* GridLargeCategory = nullptr;
  QComboBox* ComboLargeCategoryDisplayType = nullptr;
  QComboBox* ComboNamed = nullptr;
  QComboBox* ComboSex = nullptr;
  QTabBar* TabsTech = nullptr;
  TStringGrid* GridTech = nullptr;
  QTabBar* TabsItem = nullptr;
  TStringGrid* GridItem = nullptr;
  QWidget* PanelStaff = nullptr;
  QComboBox* ComboStaff = nullptr;
  TStringGrid* GridAp = nullptr;
  QTabBar* TabsWork = nullptr;
  TStringGrid* GridWork = nullptr;

  // ---- operations ----
  void SetTotalMode(uint8_t mode);
  void SetDate(TDateTime day);
  void SetPeriod(TDateTime start, TDateTime end);
  void SetStartDate(TDateTime date);
  void SetEndDate(TDateTime date);
  void SetShop(TShop* shop);
  void SetStaff(TStaff* staff);
  void SetTaxMode(uint8_t mode);
  virtual void UpdateTitle();
  virtual void TaxModeChanged();
  void RefreshPage() override;
  // What the tables read: shops, dates and the tax state of the evaluation.
  TShopDailyRange Range() const;
  // The grid written by the export of the active tab.
  TStringGrid* ActiveGrid() const;
  // The print title of the active tab (line breaks kept; IgnoreWrap applied by the print).
  QString PrintTitle() const;
  // Prints or previews the active tab through the daily total print form.
  void PrintActiveTab(bool preview);
  // The proposed file name of the export (without extension).
  QString ExportFileName() const;

  // ---- the sales tab ----
  void ShowSalesTab();
  void FillSalesTab();
  void FillSalesTabByVisitType();
  void PrepareVisitTypeTable(TStringGrid* grid);
  void FillVisitTypeTable(TStringGrid* grid);
  int FindPaymentRow(const TVisitType* visitType, int payment) const;

  // ---- the technique and retail tables ----
  void ShowTechMenuTab();
  void ShowItemMenuTab();
  void FillCategoryTable(TStringGrid* grid, int kind);
  void FillMenuTable(TStringGrid* grid, int kind);
  void FillSetMenuTable(TStringGrid* grid);
  int FindObjectRow(TStringGrid* grid, const void* object) const;
  int FindSubtotalRow(TStringGrid* grid, int visitTypeID) const;

  // ---- the other tabs (FormShopDailyTotalTabs.cpp) ----
  void ShowStaffScoreTab();
  void ShowStaffTab();
  void ShowLargeCategoryTab();
  void ShowApproachTab();
  void ShowWorkTab();
  // 担当者別客数と売上 and 担当者別成績一覧 from the staff score work table.
  void FillStaffTable(TStringGrid* grid);
  void FillStaffScoreTable(TStringGrid* grid);
  // Adds the staff members with a record in the staff score work table (the list refuses
  // an ID it holds already).
  void AddScoredStaff(TStaffList* list);
  // 担当者別技術客数: the title note always, the table only while LargeCategoryBuilt is clear.
  void FillLargeCategoryTable(TStringGrid* grid);
  // アプローチ: only while ApproachBuilt is clear.
  void FillApproachTab(TStringGrid* grid);
  void BuildApproachStaffList();
  // スタッフ作業量 of a visit type.
  void BuildWorkStaffList(TVisitType* visitType);
  void FillWorkTab(TVisitType* visitType);
  void TabsWorkChange();
  void ComboLargeCategoryDisplayTypeChange();
  void ComboNamedChange();  // also ComboSex

  // ---- handlers ----
  void FormCreate() override;
  void InitControls();
  void ButtonPrevClick(QObject* Sender);
  void DBoxDateCloseUp();
  void DBoxStartDateCloseUp(QObject* Sender);
  void ButtonPrevMonthClick(QObject* Sender);
  void ButtonMonthDirectClick();
  void ComboShopChange();
  void ComboStaffChange();
  void ComboTaxTypeChange();
  void PageAnalyzeChange();
  void TabsTechChange();
  void TabsItemChange();
  void ButtonPreviewClick();
  void ButtonExportClick();
  void ButtonSendMailClick();
  void ButtonCostRateClick();

 private:
  void RebuildTables();
  void EnsureStaffScoreTable();
  bool FScoreTableStale = true;
  void ReEvaluate();
  void MoveStaffPanel(QWidget* sheet);
  TDateTime FirstShowMonthStart() const;
  // The shop's staff (or the company's active staff) with every scored staff member, by ID.
  TStaffList* BuildScoredStaffList(std::unique_ptr<TStaffList>& holder);
  bool FShopSet = false;  // SetShop ran once (nil is a shop choice too)
  // The rows of the last fill of each staff tab (not owning their members).
  std::unique_ptr<TStaffList> FStaffRows;
  std::unique_ptr<TStaffList> FScoreRows;
  std::unique_ptr<TStaffList> FLargeCategoryRows;
};

TFormShopDailyTotal* GetFormShopDailyTotal();

// Opens the page: one-day mode on start when start and end are one day, else period mode on
// the range; shop (nil: all shops) replaces the page's shop when setShop is true; backPage is
// where its Back button returns.
void ShowShopDailyTotal(TDateTime start, TDateTime end, QWidget* backPage, bool setShop = false,
                        TShop* shop = nullptr);
