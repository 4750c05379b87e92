#pragma once
// TFormTotalOfYear "年間集計表": the sales of a range of months, one row per month (or one
// row per month and visit type): technique sales, retail sales, the total without tax, the
// consumption tax and the total with tax, for one shop or all and one staff member or all.
// A page of its own (not a period page): the month range with its month menu and year
// steps, the staff and shop selectors, the visit-type switch and the tax display.
//
// A change of shop, staff member, visit-type switch or month copies the range's slips into
// "~term_R" (every shop and staff member; the table shown filters) and redraws; a change of
// the tax display only redraws from that copy. Each month's amounts are converted from the
// way that month's slips were entered (tax type and highest rate of the month) to the
// display; a month entered otherwise than shown says so in 備考 ("入力は税込"...). The tax of
// a month by visit type is computed from that month's entered type and rate (the visit-type
// lines carry no tax of their own). The 合計 row sums the figures shown above it.

#include "ui/pages/FormCustomChild.h"

#include "platform/rtl/DateUtils.h"
#include "reports/VesmarAnalyzeGridCells.h"

#include <QString>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QMenu;
class TShop;
class TStaff;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TVisitTypeList;

class TFormTotalOfYear : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormTotalOfYear(QWidget* parent = nullptr);
  ~TFormTotalOfYear() override;

  // ---- state ----
  TShop* Shop = nullptr;  // not owned; nil = all shops
  int StartShopID = 0;
  int EndShopID = 9999;
  QString ShopCaption;
  uint16_t StartYear = 0, StartMonth = 0, EndYear = 0, EndMonth = 0;
  bool Ready = false;
  TStaff* Staff = nullptr;  // not owned; nil = all
  int StartStaffID = 0;
  int EndStaffID = 2147483647;
  QString StaffName;
  uint8_t TaxType = 0;  // display: 0 none, 1 without tax, 2 with tax
  TVisitTypeList* VisitTypes() const { return FVisitTypes.get(); }

  // ---- controls ----
  QWidget* PanelTerm = nullptr;
  TXvButton* ButtonStartMonth = nullptr;  // Tag 1
  TXvButton* ButtonEndMonth = nullptr;    // Tag 2
  TXvButton* ButtonPrevYear = nullptr;    // Tag -1
  TXvButton* ButtonNextYear = nullptr;    // Tag 1
  TXvButton* ButtonYearDirect = nullptr;  // hidden
  QComboBox* ComboStaff = nullptr;
  QCheckBox* CBoxVisitType = nullptr;
  QWidget* PanelTax = nullptr;
  QComboBox* ComboTaxType = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  TStringGrid* GridTotal = nullptr;
  TXvButton* ButtonPreview = nullptr;  // hidden
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  QMenu* PopupMonth = nullptr;

  // ---- operations ----
  void SetShop(TShop* shop);
  void SetStaff(TStaff* staff);
  // The button's caption shows the month; Tag 1 sets the start month, any other the end
  // month; with reload and a changed month, LoadTerm.
  void SetMonth(int year, int month, bool reload, TXvButton* button);
  void SetTaxType(uint8_t type);
  // The range's slips copied and the table shown (only once the page is set up).
  void LoadTerm();
  void FillVisitTypes();
  void CopyTermSlips(TDateTime start, TDateTime end);
  void ShowTable();
  void PrintYearTable(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  // The first day of the start month and the end of the end month (23:59:59.999).
  TDateTime RangeStart() const;
  TDateTime RangeEnd() const;
  QString ExportFileName() const;
  TXvButton* PopupButton() const { return FPopupButton; }
  double LastLoadSeconds() const { return FLastLoadSeconds; }

  // ---- handlers ----
  void FormCreate() override;
  // A slip saved or deleted since the last load (watched from the creation): the term again.
  void StoresChanged() override;
  void ComboShopChange();
  void ComboStaffChange();
  void ComboTaxTypeChange();
  void ButtonStartMonthClick(TXvButton* button);
  void ButtonPrevYearClick(TXvButton* button);
  void ButtonPreviewClick();
  void ButtonExportClick();

  TAnalyzeCellStyle CellStyle(int col, int row, bool screen) const;

 private:
  void BuildMonthPopup(int year);
  std::unique_ptr<TVisitTypeList> FVisitTypes;
  TXvButton* FPopupButton = nullptr;
  double FLastLoadSeconds = 0;  // the last copy's time
};

TFormTotalOfYear* GetFormTotalOfYear();
