#pragma once
// TFormAnalyzeForTulu "成績一覧": the Planning Tulu staff results sheet, opened by "成績表" of
// panel 1 on the shop-report menu. A child page of its own (not the period base): a free
// period (this month at first, stepped by a month or chosen from the month menu), one shop or
// all shops (the shop selector with the all-shops role only), and one tab
// "スタッフ別成績一覧" whose grid shows TDModuleAnalyzeForTulu's records: a row per staff
// member, "担当者" to "再来率" (money ",0", shares ",0.0%", counts ",0"; an empty value as 0;
// a record without a name shows its ID in round brackets).
//
// Every showing of the page, every period or shop change rebuilds the records. Printed on the
// grid printer (landscape); exported as CSV, or, for a file named ".xml", as an XML data packet
// of the records with all their fields.

#include "ui/pages/FormCustomChild.h"

#include "platform/rtl/DateUtils.h"

class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QRect;
class QTabWidget;
class TDateTimePicker;
class TShop;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;

class TFormAnalyzeForTulu : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForTulu(QWidget* parent = nullptr);

  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonPreview = nullptr;  // hidden
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonSpare = nullptr;  // disabled
  QWidget* PanelTerm = nullptr;
  TDateTimePicker* DBoxStartDate = nullptr;  // Tag 0
  TDateTimePicker* DBoxEndDate = nullptr;    // Tag 1
  TXvButton* ButtonPrevMonth = nullptr;      // Tag 0
  TXvButton* ButtonNextMonth = nullptr;      // Tag 1
  TXvButton* ButtonMonthDirect = nullptr;
  QMenu* PopupMonth = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffTotalList = nullptr;
  TStringGrid* GridStaffTotal = nullptr;

  TShop* Shop = nullptr;  // not owned; nil for all shops
  int StartShopID = 0;
  int EndShopID = 9999;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;

  void InitControls();
  void SetShop(TShop* shop);
  void SetStartDate(TDateTime date);
  void SetEndDate(TDateTime date);
  void SetTerm(TDateTime start, TDateTime end);
  void UpdateView();
  void BuildMonthMenu(int year);
  void RefreshPage() override;
  void LoadStaffTotal();
  // Writes the grid of the staff tab; false (reported once) when the file cannot be written.
  bool ExportCSV(const QString& fileName);
  void PrintGrid(const QString& title, TStringGrid* grid, bool preview);
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  // The name the export proposes and the title of the printout.
  QString ExportFileName() const;
  QString PrintTitle() const;

  void FormCreate() override;
  void DBoxStartDateCloseUp(QObject* Sender);
  void ButtonPrevMonthClick(QObject* Sender);
  void ButtonMonthDirectClick();
  void ComboShopChange();
  void ButtonExportClick();
  void ButtonPreviewClick();
  void GridStaffTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
};

TFormAnalyzeForTulu* GetFormAnalyzeForTulu();

