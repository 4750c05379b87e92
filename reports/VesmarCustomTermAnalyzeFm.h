#pragma once
// TFormCustomTermAnalyze: the base page of every analysis of one period (the analyses, the
// back office, the goods pages, the shop reports, salary and the attendance pages of the
// front desk). It derives from the child-page base and adds what every period page shares,
// running no query of its own:
//   - the period: StartDate to EndDate in one of four modes (SetTermMode: 0 free range,
//     1 one month, 2 one day, 3 month range), stepping buttons and the period menu;
//   - the shop selector: a shop, or nil for all shops (the shop-ID range 0 to 9999);
//   - the tax display (税別表示 / 内税表示, or 0: none and the selector hidden), remembered
//     per page under [TotalTaxType] with the page's object name as key, and
//     ToDisplayAmount, which converts an amount stored as entered;
//   - the page title built from period, shop and tax display;
//   - Print (the shared ordinary print dialog, with PrintReport as its preview and print
//     routine) and Export (a save dialog, then ExportCSV).
//
// Writing a period page
// ---------------------
// Build the page's own controls in its constructor inside ClientArea, which on a period
// page is the area below the period bands (the child-page base's area holds the bands and
// it). Then override the hooks; every hook has a working default:
//   InitControls      set AllowAllShops / AllShopsFirst / PrintOrientation, call the base
//                     (shop and tax selectors), then the page's own controls and
//                     SetTermMode (1 for a month; SetTaxType(0) for a page without tax)
//   TermChanged       reset the page's own period state, then the base (captions, the
//                     period's tax type, LoadData)
//   LoadData          the base (UpdateTitle; the watched stores count as read), then the
//                     page's queries and grids
//   ShopChanged       the base (UpdateTitle), then usually LoadData
//   TaxTypeChanged    the base reloads (not while Initializing)
//   UpdateTitle       the base sets the title; a page may append to it
//   PrintReport       print or preview the page (Param->Preview tells which); PrintGridReport
//                     prints one grid
//   GetExportFileName the title + ".csv" by default
//   ExportCSV         write the file; ExportGridFile writes one grid and reports a failure
// Pages pass StartShopID, EndShopID, StartDate and EndDate to their queries as :STARTSHOPID,
// :ENDSHOPID, :START and :END. End dates the base computes (end of a month, a week, a year)
// carry 23:59:59.999; dates from a picker or from 本日/昨日 carry no time.
//
// Creation order (the second phase, Init(), so every override is reached):
//   1. Loaded: the child-page base's, then SetTermMode(0) (a page's Loaded override may set
//      another mode; 3 makes the first period the current year);
//   2. FormCreate: the child-page base's; AllowAllShops true, AllShopsFirst false,
//      PrintOrientation 1 (landscape); the period := the current month (year in mode 3);
//   3. InitControls (SetShop inside it, so ShopChanged runs once already);
//   4. SetTerm(StartDate, EndDate): both pickers show the dates, TermChanged, LoadData;
//   5. every tab widget of the page gets the shared tab painter and the hand cursor.
// So a page loads during its creation; RefreshPage (shown, or returned to) reads again only
// when a store the page watches changed since its last LoadData: the base watches the
// settled slips (kStoreSlips: a slip saved or deleted on this PC or another, through the
// [Done] counter of Locks.ini) for every page, a page adds its own (WatchStores, e.g. the
// targets another page enters). StoresChanged looks the period's tax up again and runs
// RunLoadData. So SetStartDate with the day already shown loads nothing while no slip
// changed, and the figures of the slips settled since once one did. A page that must reload
// on every showing overrides RefreshPage (the base first, then LoadData).
//
// Loads: the base runs LoadData through RunLoadData (under the hourglass; a page may call
// it too). A load that runs longer than a second (by the program's clock) shows the wait
// dialog from then until it ends, so long analyses say that they are working.
//
// The period tax lookup (the slips' GetTaxTypeOfPeriod) lies above this library: the shell
// installs it at start (SetPeriodTaxLookup). Without it a period counts as entered in the
// tax type that the settings give its first day, at the legal rate of that day.
//
// The period menu (BuildMonthPopup): the twelve months of a year (Tag 0, hint the first day
// "yyyy/mm/dd"), "前の年" and "次の年" (Tag 1, hint the year), "本日" 2, "昨日" 3, "今週" 4,
// "先週" 5 (weeks Monday to Sunday), "今月" 6, "先月" 7; in month-range mode every Tag is 10
// more, and a choice sets only the side whose button opened the menu.
//
// The tax display type is written to the INI file when it changes (not while InitControls
// reads it), so nothing is written when the page is destroyed.

#include "ui/pages/FormCustomChild.h"
#include "ui/printing/VesmarGridPrinter.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class TDateTimePicker;
class TShop;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;

// The tax type (0 none, 1 exclusive, 2 inclusive) and highest rate of the slips of the shops
// startShopID..endShopID in the period, chosen by mode (0 majority, 1 exclusive when any,
// 2 inclusive when any); true when the rate is the [General] TaxRate.
using TPeriodTaxLookup = std::function<bool(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                                            uint8_t mode, uint8_t& taxType, double& taxRate)>;
void SetPeriodTaxLookup(TPeriodTaxLookup lookup);  // empty: the default below
bool PeriodTaxLookupInstalled();
// The installed lookup, or: the tax type of the start date in the settings and the legal
// rate of that date.
bool LookUpPeriodTax(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, uint8_t mode,
                     uint8_t& taxType, double& taxRate);

// One string grid on one page of the printer in the orientation (0 portrait, 1 landscape),
// under the title, previewed or printed; cells formatted by cellFormat, afterDraw below the
// grid when given, into the room of belowGrid (width and height, screen pixels) that the page
// keeps for it under the grid. The second form takes orientation and preview from the print
// parameters.
void PrintGridReport(QPrinter* printer, bool preview, int orientation, const QString& title, TStringGrid* grid,
                     const TGridCellDrawEvent& cellFormat = {}, const TGridDrawEvent& afterDraw = {},
                     QSize belowGrid = {});
void PrintGridReport(QPrinter* printer, const TVesmarPrintParam* param, const QString& title, TStringGrid* grid,
                     const TGridCellDrawEvent& cellFormat = {}, const TGridDrawEvent& afterDraw = {},
                     QSize belowGrid = {});

// The end of a day: 23:59:59.999 of the date.
TDateTime EndOfTheDay(TDateTime date);

class TFormCustomTermAnalyze : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormCustomTermAnalyze(QWidget* parent = nullptr);
  ~TFormCustomTermAnalyze() override;

  // ---- state ----
  TShop* Shop = nullptr;  // not owned; nil = all shops
  uint8_t TermMode = 0;   // 0 free range, 1 one month, 2 one day, 3 month range
  uint8_t TaxType = 0;    // display: 0 none (selector hidden), 1 without tax, 2 with tax
  int32_t StartShopID = 0;
  int32_t EndShopID = 9999;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  bool AllowAllShops = true;   // the selector offers "全店合計"
  bool AllShopsFirst = false;  // ... before the shops (else after them)
  uint8_t PrintOrientation = 1;  // 0 portrait, 1 landscape
  bool Initializing = false;     // while InitControls runs
  uint8_t PeriodTaxType = 0;     // how the period's slips were entered
  double PeriodTaxRate = 0;      // their highest rate

  // ---- controls ----
  TXvButton* ButtonPreview = nullptr;  // hidden; pages that preview show and bind it
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  QWidget* PanelTerm = nullptr;
  QLabel* LabelTermTitle = nullptr;
  TDateTimePicker* DBoxStartDate = nullptr;  // Tag 0
  QLabel* LabelTermEnd = nullptr;
  TDateTimePicker* DBoxEndDate = nullptr;  // Tag 1
  TXvButton* ButtonPrevMonth = nullptr;    // Tag 0
  TXvButton* ButtonNextMonth = nullptr;    // Tag 1
  TXvButton* ButtonMonthDirect = nullptr;  // "直接指定"
  QWidget* PanelAnalyzeOption = nullptr;
  QWidget* PanelOffice = nullptr;
  QLabel* LabelShop = nullptr;
  QComboBox* ComboShop = nullptr;
  QWidget* PanelTax = nullptr;
  QLabel* LabelTaxTypeCaption = nullptr;  // its hint tells how the period was entered
  QComboBox* ComboTaxType = nullptr;
  QWidget* PanelTermMonthRange = nullptr;
  QLabel* LabelMonthRangeCaption = nullptr;
  TXvButton* ButtonStartMonth = nullptr;  // Tag 1
  QLabel* LabelMonthRangeSep = nullptr;
  TXvButton* ButtonEndMonth = nullptr;  // Tag 2
  TXvButton* ButtonPrevYear = nullptr;  // Tag -1
  TXvButton* ButtonNextYear = nullptr;  // Tag 1
  QMenu* PopupMonth = nullptr;          // rebuilt before every use

  // ---- hooks ----
  void RefreshPage() override;
  void StoresChanged() override;
  virtual void InitControls();
  virtual void TermChanged();
  virtual void LoadData();
  virtual void ShopChanged();
  virtual void TaxTypeChanged();
  virtual void UpdateTitle();
  virtual void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  virtual QString GetExportFileName();
  virtual void ExportCSV(const QString& fileName);

  // ---- operations ----
  // Same shop ID as the current one (both set): nothing. Else Shop, the shop-ID range and
  // the selector's entry, then ShopChanged. All shops chosen again (nil on nil) is no change
  // either, except in the set-up's first choice.
  void SetShop(TShop* shop);
  // Another day than StartDate: it becomes StartDate (in mode 2 EndDate too), TermChanged.
  void SetStartDate(TDateTime date);
  // Ignored in mode 2; another day than EndDate: it becomes EndDate, TermChanged.
  void SetEndDate(TDateTime date);
  // Each date above 0 replaces its side; then TermChanged, even when nothing changed.
  void SetTerm(TDateTime start, TDateTime end);
  // Arranges the bands and buttons; changes no date and calls no hook.
  void SetTermMode(uint8_t mode);
  // Another type: TaxType, the selector, TaxTypeChanged, stored. PanelTax shows unless 0.
  void SetTaxType(uint8_t type);
  // Mode 3 only: the first day of the start month to the last day of the end month (0:00).
  void SetMonthRange(int startYear, int startMonth, int endYear, int endMonth);
  // A month as the period (any mode): SetTerm(its first day, its last day 23:59:59.999).
  void SetMonth(int year, int month);
  // The amount, stored as entered in PeriodTaxType at PeriodTaxRate, for the tax display.
  Currency ToDisplayAmount(Currency amount) const;
  void BuildMonthPopup(int year);
  // The tax type and rate of the period's slips (PeriodTaxType, PeriodTaxRate) and the hint
  // that tells them, when the page has a tax display.
  void LookUpTermTax();
  // LoadData under the hourglass, with the wait dialog once the load runs long.
  void RunLoadData();
  bool WaitDialogShown() const { return FWaitShown; }  // during a load
  double LastLoadSeconds() const { return FLastLoadSeconds; }
  // Writes TaxType under [TotalTaxType] (the selector does it when it changes).
  void StoreTaxType() const;

  // ---- handlers ----
  void FormCreate() override;
  void ComboShopChange();
  void ComboTaxTypeChange();
  void DBoxStartDateCloseUp(QObject* Sender);
  void ButtonPrevMonthClick(QObject* Sender);
  void ButtonMonthDirectClick();
  void ButtonStartMonthClick(QObject* Sender);
  void ButtonPrevYearClick(QObject* Sender);
  // Pages that print differently by sheet set PrintOrientation and call the base.
  virtual void ButtonPrintClick();
  virtual void ButtonExportClick();
  void PopupMonthItemClick(QAction* item);

  // The Tag and hint of a period-menu entry.
  static int MonthPopupTag(const QAction* item);
  static QString MonthPopupHint(const QAction* item);
  QWidget* PopupComponent() const { return FPopupComponent; }

 protected:
  void Loaded() override;
  // Writes the grid as CSV (the shared grid export); a failure is reported once.
  bool ExportGridFile(TStringGrid* grid, const QString& fileName);

 private:
  void ShowPopupUnder(QWidget* button);
  void ApplyPopupChoice(int tag, const QString& hint);
  void UpdateOptionBand();
  QString MonthText(TDateTime date) const;
  QString DayText(TDateTime date) const;
  QWidget* FPopupComponent = nullptr;
  double FLastLoadSeconds = 0;
  bool FWaitShown = false;
};
