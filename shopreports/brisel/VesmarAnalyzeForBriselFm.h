#pragma once
// TFormAnalyzeForBrisel "売上旬報": the Brisel ten-day sales report, opened by "売上旬報" of panel
// 3 on the shop-report menu. A child page of its own: a month and one of its ten-day periods
// (1st-10th, 11th-20th, 21st to the month's end) or a free period, applied with "適用"; the
// grid stays hidden until then, and showing the page again keeps the last grid. For every
// report line the grid shows a count and an amount per day, for the period ("合計") and for
// the month to the period's end ("累計"); see TDModuleAnalyzeForBrisel.
//
// [Original_3] of the main INI file: ShowHoliday ("休みの日も表示": days without customers
// shown), SalesType ("値引前の金額") and CountType ("技術客を個別に集計"); read when the page is
// made, written by every "適用". The two computing choices take effect at the next "適用";
// the holiday box only shows or hides the day pairs of the grid (and of the CSV file).

#include "ui/pages/FormCustomChild.h"

#include "platform/rtl/DateUtils.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QRadioButton;
class QRect;
class TDateItemList;
class TDateTimePicker;
class TNumberedList;
class TShop;
class TStringGrid;
class TValueTable;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;

class TFormAnalyzeForBrisel : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForBrisel(QWidget* parent = nullptr);
  ~TFormAnalyzeForBrisel() override;

  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonPreview = nullptr;  // hidden
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonSpare = nullptr;  // disabled
  QWidget* PanelTerm = nullptr;
  QLabel* LabelInfo = nullptr;
  QRadioButton* RadioMonth = nullptr;
  QRadioButton* RadioAny = nullptr;
  QWidget* PanelMonth = nullptr;
  TXvButton* ButtonMonthDirect = nullptr;
  QRadioButton* RadioMonth_1 = nullptr;
  QRadioButton* RadioMonth_2 = nullptr;
  QRadioButton* RadioMonth_3 = nullptr;
  QWidget* PanelAny = nullptr;
  TDateTimePicker* DBoxStartDate = nullptr;
  TDateTimePicker* DBoxEndDate = nullptr;
  TXvButton* ButtonPrevMonth = nullptr;  // Tag 0
  TXvButton* ButtonNextMonth = nullptr;  // Tag 1
  TXvButton* ButtonApply = nullptr;
  QCheckBox* CBoxShowHoliday = nullptr;
  QCheckBox* CBoxBeforeOff = nullptr;
  QCheckBox* CBoxAllowDuplicate = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  TStringGrid* GridData = nullptr;
  QMenu* PopupMonth = nullptr;

  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  TShop* Shop = nullptr;  // not owned; nil for all shops
  int StartShopID = 0;
  int EndShopID = 9999;
  std::unique_ptr<TNumberedList> Lines;
  std::unique_ptr<TDateItemList> Columns;
  std::unique_ptr<TValueTable> Table;

  void InitControls();
  void LoadSettings();
  void SaveSettings();
  void SetShop(TShop* shop);
  void ApplyTerm();
  void SetTerm(TDateTime start, TDateTime end);
  void UpdateView();
  QString GetTermText() const;
  void BuildColumns();
  void BuildGridLayout();
  void FillGrid();
  int FindTotalCustomerRow() const;
  void ApplyHolidayColumns();
  void BuildMonthMenu(int year);
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  QString ExportFileName() const;
  bool ExportCSV(const QString& fileName);

  void FormCreate() override;
  // A slip saved or deleted since the last build (watched from the creation): built again.
  void StoresChanged() override;
  void ButtonPrevMonthClick(QObject* Sender);
  void ButtonMonthDirectClick();
  void RadioMonthClick();
  void ButtonApplyClick();
  void CBoxShowHolidayClick();
  void ComboShopChange();
  void ButtonPreviewClick();
  void ButtonExportClick();
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
};

TFormAnalyzeForBrisel* GetFormAnalyzeForBrisel();
