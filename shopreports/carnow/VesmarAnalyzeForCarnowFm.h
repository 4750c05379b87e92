#pragma once
// TFormAnalyzeForCarnow "売上日集計": the Carnow chain's daily sales report for one day and
// one visit type (or all), for the chosen shop or all shops: the register takings and the
// cash book, the customers and unit prices, technique sales per category, and the month's
// target with achievement and a month-end forecast, each for the day and for the month up
// to that day.
//
// The cash-book rows (準備金, 現金計, 経費計, 実質現金, 差額) are always of all visit types;
// with a visit type chosen the register rows show "-". The forecast scales the month so far
// by the planned business days over the days with register records: for all shops it reads
// the shop months of every shop added up. The target is the shop's monthly target of the
// target store (all visit types together, none for one visit type), entered in the monthly
// target list or through "目標入力"; a line under the target grid says so. Figures are
// computed again only on a change of day, visit type or shop, on "更新" and after a saved
// target; every load refills the grids. The cash-book rows come from the cost module
// (backoffice/cost), the staff day values from the daily module (frontdesk/attendance).

#include "ui/pages/FormCustomChild.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <memory>

class QComboBox;
class QLabel;
class QPainter;
class QRect;
class QTabWidget;
class TAnalyzeParamsForCarnow;
class TCellParam;
class TDateTimePicker;
class TManthlyShopParamForCarnow;
class TShop;
class TStringGrid;
class TTargetForCarnow;
class TValueLine;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TVesmarValueItemGroupList;
class TVisitType;

class TFormAnalyzeForCarnow : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForCarnow(QWidget* parent = nullptr);
  ~TFormAnalyzeForCarnow() override;

  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonTarget = nullptr;
  QWidget* PanelTerm = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  TXvButton* ButtonPrevDay = nullptr;  // Tag 0
  TXvButton* ButtonNextDay = nullptr;  // Tag 1
  QComboBox* ComboVisitType = nullptr;
  TXvButton* ButtonRefresh = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetSummary = nullptr;
  QWidget* SheetTech = nullptr;
  QWidget* SheetTarget = nullptr;
  TStringGrid* GridSales = nullptr;  // Tag 0: label columns 0 and 3
  TStringGrid* GridTech = nullptr;
  TStringGrid* GridTarget = nullptr;
  QLabel* LabelTargetBasis = nullptr;  // under GridTarget: where the target and the forecast come from
  QLabel* LabelSalesBasis = nullptr;   // under GridSales: what 店販個数, スタッフ数 and 一人売上 count

  TDateTime Day = 0;  // 0 until the first load
  TVisitType* VisitType = nullptr;
  TShop* Shop = nullptr;
  int StartShopID = 0;
  int EndShopID = 9999;
  std::unique_ptr<TAnalyzeParamsForCarnow> DayFigures, MonthFigures;
  std::unique_ptr<TValueLine> DayCategories, MonthCategories;
  std::unique_ptr<TTargetForCarnow> Target;
  std::unique_ptr<TManthlyShopParamForCarnow> ShopMonth;
  std::unique_ptr<TVesmarValueItemGroupList> ValueGroups;
  std::unique_ptr<TValueLine> DayValues, MonthValues;
  int FigureLoads = 0;  // how often LoadFigures ran

  void InitControls();
  void LoadData(bool force);
  // A target saved on another page (the monthly target list): the figures are read again.
  void StoresChanged() override;
  void LoadFigures();
  void FillSalesGrid();
  void FillSalesBasis();
  void FillTechGrid();
  void FillTargetGrid();
  void SetShop(TShop* shop);
  // "2024年5月3日（金）"
  static QString DayText(TDateTime day);
  QString VisitTypeText() const;  // the visit type's caption or "全て"
  QString GetExportFileName() const;

  void ButtonPrevDayClick(int tag);
  void ButtonTargetClick();
  void ButtonPrintClick();
  void ButtonExportClick();
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  // A printed cell: the header row bold and centred on $FFB9B9, the label columns (0, and 3
  // of the sales grid) on $80F5F9 to the left, the others to the right.
  static void PrintCellStyle(bool salesGrid, int col, int row, TCellParam& param);

 protected:
  void FormCreate() override;

 private:
  void PaintCell(TStringGrid* grid, bool salesGrid, QPainter& canvas, int col, int row, const QRect& rect);
};

TFormAnalyzeForCarnow* GetFormAnalyzeForCarnow();
