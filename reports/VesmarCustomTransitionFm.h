#pragma once
// TFormCustomTransition "集計と推移": the base page of the analyses that show a totals sheet
// for one period and a month-by-month transition sheet over a range of whole months (the
// customer, sales and technique-rate transitions, cycle and spend, claims, the comparison
// with the previous year, salary pages and chain reports). It runs no query of its own.
//
// It owns two independent terms: the totals term (TotalStartDate to TotalEndDate, a day
// range, on SheetTotal "期間集計") and the transition term (TransitionStartMonth, the first
// day of a month, to TransitionEndMonth, the last day of a month at 23:59:59.999, on
// SheetTransition "推移"); the shop (nil: all shops, the IDs 0 to 9999), staff (nil: the
// whole shop) and visit-type (nil: all) filters; the tax display (0 none and the selector
// hidden, 1 税別表示, 2 内税表示), remembered per page under [TotalTaxType] with the page's
// object name as key; the title; the month menu; Print and Export.
//
// Writing a transition page
// -------------------------
// Build the page's controls in its constructor: TotalArea is the area of SheetTotal below
// its term band, TransitionArea that of SheetTransition. Then override:
//   InitControls          the base first (selectors), then the page's own; PanelStaff is
//                         hidden by the base: a page that filters by staff shows it
//   LoadTotalData         fills the totals sheet
//   LoadTransitionData    fills the transition sheet
//   TransitionTermChanged work before or after the base (RefreshTransition)
//   ShopChanged           the base refills the staff selector and reloads
//   UpdateTitle           the base builds the title; a page may replace it
//   PrintReport, ExportCSV, GetExportFileName (the title + ".csv")
//   MonthPicked           a month chosen from the page's own month button: give the button
//                         Tag 99 and open the menu with ButtonStartMonthClick(button)
// Only the sheet in front loads: LoadData runs RefreshTotal or RefreshTransition by the
// sheet; a sheet switch loads the other. Nothing loads while the page is being created (the
// child-page base's construction flag): the first load is the showing (RefreshPage).
//
// The tax display is written to the INI file when staff change it (not while InitControls
// reads it), so the page's destruction writes nothing.

#include "ui/pages/FormCustomChild.h"

#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class TDateTimePicker;
class TShop;
class TStaff;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TVisitType;

class TFormCustomTransition : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormCustomTransition(QWidget* parent = nullptr);
  ~TFormCustomTransition() override;

  // ---- state ----
  TShop* Shop = nullptr;  // not owned; nil = all shops
  TDateTime TotalStartDate = 0;
  TDateTime TotalEndDate = 0;
  TDateTime TransitionStartMonth = 0;  // first day of the first month
  TDateTime TransitionEndMonth = 0;    // last day of the last month, 23:59:59.999
  TVisitType* VisitType = nullptr;     // not owned; nil = all
  TStaff* Staff = nullptr;             // not owned; nil = the whole shop
  uint8_t TaxType = 0;                 // 0 none (selector hidden), 1 without tax, 2 with tax
  bool Initializing = false;           // while InitControls runs
  int32_t StartShopID = 0;
  int32_t EndShopID = 9999;
  bool AllowAllStaff = true;  // the staff selector starts with a whole-shop entry

  // ---- controls ----
  TXvButton* ButtonPreview = nullptr;  // hidden; pages that preview show and bind it
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  QWidget* PanelTool = nullptr;
  QWidget* PanelOffice = nullptr;
  QLabel* LabelShop = nullptr;
  QComboBox* ComboShop = nullptr;
  QWidget* PanelStaff = nullptr;
  QLabel* LabelStaff = nullptr;
  QComboBox* ComboStaff = nullptr;
  QWidget* PanelVisitType = nullptr;
  QLabel* LabelVisitType = nullptr;
  QComboBox* ComboVisitType = nullptr;
  QWidget* PanelTax = nullptr;
  QLabel* LabelTaxTypeCaption = nullptr;
  QComboBox* ComboTaxType = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetTotal = nullptr;
  QWidget* SheetTransition = nullptr;
  QWidget* PanelTerm = nullptr;
  TDateTimePicker* DBoxStartDate = nullptr;  // Tag 0
  TDateTimePicker* DBoxEndDate = nullptr;    // Tag 1
  TXvButton* ButtonPrevMonth = nullptr;      // Tag 0
  TXvButton* ButtonNextMonth = nullptr;      // Tag 1
  TXvButton* ButtonMonthDirect = nullptr;    // Tag 1
  QWidget* PanelTransitionTerm = nullptr;
  TXvButton* ButtonStartMonth = nullptr;  // Tag 1
  TXvButton* ButtonEndMonth = nullptr;    // Tag 2
  TXvButton* ButtonPrevYear = nullptr;    // Tag -1
  TXvButton* ButtonNextYear = nullptr;    // Tag 1
  QMenu* PopupMonth = nullptr;            // rebuilt before every use
  QWidget* TotalArea = nullptr;           // the page's own area on SheetTotal
  QWidget* TransitionArea = nullptr;      // ... on SheetTransition

  // For the pages that show only the transition: the period sheet moved last and hidden, the
  // transition sheet in front (no page change is signalled).
  void ShowTransitionSheetOnly();

  // ---- hooks ----
  void RefreshPage() override;  // the base, then LoadData
  virtual void InitControls();
  virtual void UpdateTitle();
  // What the figures of the sheet in front leave out or take in where other pages count
  // otherwise (claim slips): shown in brackets at the end of the title; empty: nothing.
  virtual QString CountsNote() const { return QString(); }
  virtual void LoadData();
  virtual void ShopChanged();
  virtual void StaffChanged();
  virtual void VisitTypeChanged();
  virtual void LoadTotalData() {}
  virtual void TransitionTermChanged();
  virtual void LoadTransitionData() {}
  virtual QString GetExportFileName();
  virtual void ExportCSV(const QString& fileName);
  virtual void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  virtual void MonthPicked(TDateTime firstDay);

  // ---- operations ----
  // Both set with the same ID: nothing. Else the record, the ID range, then ShopChanged.
  void SetShop(TShop* shop);
  // Both set with the same ID: nothing. Else the record, then StaffChanged / VisitTypeChanged.
  void SetStaff(TStaff* staff);
  void SetVisitType(TVisitType* visitType);
  // Another day than the stored one: stored, shown in its picker, RefreshTotal.
  void SetTotalStartDate(TDateTime date);
  void SetTotalEndDate(TDateTime date);
  // Both stored and shown, RefreshTotal (always).
  void SetTotalTerm(TDateTime start, TDateTime end);
  // The first day of the date's month; another day than stored: stored, caption,
  // TransitionTermChanged.
  void SetTransitionStartMonth(TDateTime date);
  // The last day of the date's month (23:59:59.999); another day: stored, caption,
  // TransitionTermChanged.
  void SetTransitionEndMonth(TDateTime date);
  // The months of start and end; both captions; TransitionTermChanged (always).
  void SetTransitionTerm(TDateTime start, TDateTime end);
  // Another type: stored, its entry selected, written to the INI file and LoadData (not
  // while Initializing). PanelTax shows unless the type is 0.
  void SetTaxType(uint8_t type);
  // UpdateTitle, then the sheet's load, under the hourglass (nothing while being created).
  void RefreshTotal();
  void RefreshTransition();
  void FillStaffSelector();
  void BuildMonthPopup(int year);
  // The month menu of the year under a page's own month button (Tag 99 sends the chosen
  // month to MonthPicked).
  void ShowMonthPopup(QWidget* button, int year);
  bool TotalSheetInFront() const;
  QWidget* PopupComponent() const { return FPopupComponent; }

  // ---- handlers ----
  void FormCreate() override;
  void PageMainChange();
  void ComboShopChange();
  void ComboStaffChange();
  void ComboVisitTypeChange();
  void ComboTaxTypeChange();
  void DBoxStartDateCloseUp(QObject* Sender);
  void ButtonPrevMonthClick(QObject* Sender);
  void ButtonMonthDirectClick();
  // Opens the month menu under a month button: Tag 1 for the year of the start month, any
  // other Tag (2, or 99 on a page's own button) for that of the end month.
  void ButtonStartMonthClick(QObject* Sender);
  void ButtonPrevYearClick(QObject* Sender);
  void ButtonExportClick();
  void ButtonPrintClick();
  void PopupMonthItemClick(QAction* item);

 private:
  void ShowPopupUnder(QWidget* button);
  void StoreTaxType() const;
  QWidget* FPopupComponent = nullptr;
};
